/*
 * Reads the arguments left to right into pairs of option description and text, and puts together
 * the help text. The first error ends the reading with the options before it still in the result,
 * so a caller has to look at the error first.
 */
#include "app/cli/CommandLine.h"

#include <algorithm>

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  ParsedCommandLine result;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> inlineValue;
    if (name.rfind("--", 0) == 0) {
      // The first '=' divides: "--output=a=b" gives "--output" and "a=b".
      if (const std::size_t equals = name.find('='); equals != std::string::npos) {
        inlineValue = name.substr(equals + 1);
        name.resize(equals);
      }
    }
    // Repeats are found by comparing this pointer, so names that lead to one description count as
    // one option.
    const TOptionInfo* option = FindRunOption(name);
    if (option == nullptr) {
      result.error = "unknown option '" + arguments[i] + "'";
      return result;
    }
    // A second value would silently replace the first; a flag twice is the flag.
    if (option->Kind != TOptionKind::Flag && !option->Repeatable &&
        std::any_of(result.given.begin(), result.given.end(),
                    [&](const TOptionText& earlier) { return earlier.Option == option; })) {
      result.error = "option " + name + " can be given only once";
      return result;
    }
    TOptionText taken{option, {}};
    if (option->Kind == TOptionKind::Flag) {
      if (inlineValue) {
        result.error = "option " + name + " takes no value";
        return result;
      }
    } else if (inlineValue) {
      // "--output=" arrives here with an empty text, which counts as a value.
      taken.Text = *inlineValue;
    } else if (i + 1 < arguments.size()) {
      // Taken whatever it looks like: in "--output --help" the text is "--help", and the increment
      // keeps it from being read as an option.
      taken.Text = arguments[++i];
    } else {
      result.error = "option " + name + " needs a value";
      return result;
    }
    result.given.push_back(std::move(taken));
    // Later arguments are not looked at, so an unknown one there raises no error.
    if (option->EndsReading) break;
  }
  return result;
}

std::string UsageText() {
  return OptionsSynopsis("varnel-cli") +
         "\n"
         "Converts the history below Team Coherence projects or folders into a\n"
         "Subversion dump file, or with --format git into a Git fast-import stream.\n"
         "\n" +
         OptionsHelp() +
         "\n"
         "The log goes to standard output (to standard error with --output -), errors\n"
         "to standard error. Ctrl+C aborts, as does a request to end the program: the dump\n"
         "ends after the last complete revision (a Git stream is left without its end, so\n"
         "that git fast-import refuses it).\n"
         "\n"
         "Exit status: 0 finished; 1 loading or writing failed; 2 usage error;\n"
         "3 an error was raised; 4 aborted.\n";
}
