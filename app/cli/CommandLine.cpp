#include "app/cli/CommandLine.h"

#include "platform/Process.h"

#include <limits>

namespace {

bool ParseUnsigned(const std::string& text, std::uint64_t maximum, std::uint64_t& value) {
  if (text.empty() || text.size() > 10) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value <= maximum;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  ParsedCommandLine result;
  CliOptions& options = result.options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> inlineValue;
    if (name.rfind("--", 0) == 0) {
      if (const std::size_t equals = name.find('='); equals != std::string::npos) {
        inlineValue = name.substr(equals + 1);
        name.resize(equals);
      }
    }
    // The value of an option that takes one; sets the error when it is missing.
    const auto takeValue = [&](std::string& value) {
      if (inlineValue) {
        value = *inlineValue;
        return true;
      }
      if (i + 1 >= arguments.size()) {
        result.error = "option " + name + " needs a value";
        return false;
      }
      value = arguments[++i];
      return true;
    };
    const bool takesValue = name == "--root" || name == "--output" || name == "--temp" ||
                            name == "--verbosity" || name == "--max-gap";
    if (!takesValue && inlineValue) {
      result.error = "option " + name + " takes no value";
      return result;
    }

    std::string value;
    if (name == "--help") {
      options.help = true;
      return result;
    } else if (name == "--version") {
      options.version = true;
      return result;
    } else if (name == "--browse") {
      options.roots.push_back({true, 0});
    } else if (name == "--root") {
      if (!takeValue(value)) return result;
      std::uint64_t id = 0;
      if (!ParseUnsigned(value, std::numeric_limits<std::uint32_t>::max(), id)) {
        result.error = "--root needs an ID from 0 to 4294967295, not '" + value + "'";
        return result;
      }
      options.roots.push_back({false, static_cast<std::uint32_t>(id)});
    } else if (name == "--output") {
      if (!takeValue(value)) return result;
      if (value.empty()) {
        result.error = "--output needs a file name";
        return result;
      }
      options.output = value;
    } else if (name == "--temp") {
      if (!takeValue(value)) return result;
      if (value.empty()) {
        result.error = "--temp needs a directory";
        return result;
      }
      options.temp = value;
    } else if (name == "--verbosity") {
      if (!takeValue(value)) return result;
      std::uint64_t level = 0;
      if (!ParseUnsigned(value, 3, level) || value.size() != 1) {
        result.error = "--verbosity needs a level from 0 to 3, not '" + value + "'";
        return result;
      }
      options.verbosity = static_cast<int>(level);
    } else if (name == "--max-gap") {
      if (!takeValue(value)) return result;
      std::uint64_t seconds = 0;
      if (!ParseUnsigned(value, std::numeric_limits<std::int32_t>::max(), seconds) ||
          seconds == 0) {
        result.error =
            "--max-gap needs a whole number of seconds from 1 to 2147483647, not '" + value + "'";
        return result;
      }
      options.maxGap = static_cast<std::int32_t>(seconds);
    } else if (name == "--resume") {
      options.resume = true;
    } else if (name == "--root-folders") {
      options.rootFolders = true;
    } else if (name == "--list-authors") {
      options.listAuthors = true;
    } else {
      result.error = "unknown option '" + arguments[i] + "'";
      return result;
    }
  }
  if (options.roots.empty()) {
    result.error = "no root given: use --root ID or --browse";
  } else if (options.listAuthors && options.resume) {
    // The list would take the place of the dump that --resume is to continue.
    result.error = "--list-authors writes no dump and cannot be given with --resume";
  }
  return result;
}

std::string UsageText() {
  const char* tempDefault = platform::TempDirectoryRule(true);
  return std::string(
             "Usage: varnel-cli --root ID [--root ID ...] [--browse] [--output FILE]\n"
             "                  [--temp DIR] [--verbosity 0-3] [--resume] [--max-gap SECONDS]\n"
             "                  [--root-folders] [--list-authors] [--help] [--version]\n"
             "\n"
             "Converts the history below Team Coherence projects or folders into a\n"
             "Subversion dump file.\n"
             "\n"
             "  --root ID        a project or folder to convert, by its ID; repeatable,\n"
             "                   converted in the order given\n"
             "  --browse         add a root through the client's browse dialog\n"
             "  --output FILE    the dump file (default: project.svndump in the\n"
             "                   temporary directory)\n"
             "  --temp DIR       the temporary directory for check-outs\n"
             "                   (default: ") +
         tempDefault +
         ")\n"
         "  --verbosity N    0 quiet, 1 normal (default), 2 debug, 3 extensive\n"
         "  --resume         continue the dump in the output file that a stopped run left\n"
         "                   (same roots); a missing or empty one is written anew\n"
         "  --max-gap SECONDS\n"
         "                   a revision also ends where the next check-in is more than\n"
         "                   SECONDS after the previous one (default: no limit)\n"
         "  --root-folders   put each root's contents under trunk/<root's name>/\n"
         "  --list-authors   write the authors as authormap.txt lines (user=mapped) to\n"
         "                   standard output, or to --output FILE; writes no dump\n"
         "  --help           show this text\n"
         "  --version        show the version\n"
         "\n"
         "The log goes to standard output, errors to standard error. Ctrl+C aborts, as\n"
         "does a request to end the program: the dump ends after the last complete revision.\n"
         "\n"
         "Exit status: 0 finished; 1 loading or writing failed; 2 usage error;\n"
         "3 an error was raised; 4 aborted.\n";
}
