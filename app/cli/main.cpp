// varnel-cli: the conversion of the main window, driven from the command line.
#include <cerrno>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <system_error>

#include "app/ClientSession.h"
#include "app/MappingFiles.h"
#include "app/VarnelController.h"
#include "app/cli/CommandLine.h"
#include "app/cli/ConsoleView.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace {

enum ExitStatus {
  kFinished = 0,
  kPhaseFailed = 1,
  kUsageError = 2,
  kErrorRaised = 3,
  kAborted = 4,
};

void PrintError(const std::string& message) {
  std::fflush(stdout);  // the log's lines come before the error that ended it
  std::fputs(("varnel-cli: " + message + "\n").c_str(), stderr);
}

void OnInterrupt() { ConsoleView::interruptRequested.store(true); }

// Program end, as the window's: the client session, then the records.
class ClientRelease {
 public:
  explicit ClientRelease(VarnelController& controller) : controller_(controller) {}
  ~ClientRelease() {
    try {
      EndClientSession();
      controller_.FormDestroy();
    } catch (const std::exception& e) {
      PrintError(e.what());
    }
  }
  ClientRelease(const ClientRelease&) = delete;
  ClientRelease& operator=(const ClientRelease&) = delete;

 private:
  VarnelController& controller_;
};

int ExitStatusOf(TRunOutcome outcome) {
  switch (outcome) {
    case TRunOutcome::Finished:
      return kFinished;
    case TRunOutcome::Aborted:
      return kAborted;
    case TRunOutcome::ErrorRaised:
      return kErrorRaised;
    case TRunOutcome::None:
    case TRunOutcome::LoadingFailed:
    case TRunOutcome::WritingFailed:
      break;
  }
  return kPhaseFailed;
}

// Loads the roots and writes their authors, as author map lines, to standard output or, as
// UTF-8 with a byte-order mark (how the mapping files are read best), to --output. A list that
// cannot be written fails the run.
int ListAuthors(VarnelController& controller, ConsoleView& view, const CliOptions& options) {
  std::vector<TAuthorEntry> authors;
  controller.ActionListAuthorsExecute(
      authors, [&](const std::vector<TAuthorEntry>& list) -> std::string {
        const std::string text = AuthorMapText(list);
        if (options.output) {
          try {
            platform::OutputFile file(*options.output);
            const std::string bom = "\xEF\xBB\xBF";
            file.Write(bom.data(), bom.size());
            file.Write(text.data(), text.size());
            file.Close();
          } catch (const platform::FileError& e) {
            return e.what();
          }
        } else if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
                   std::fflush(stdout) != 0) {
          return "cannot write the author list to standard output (" +
                 std::generic_category().message(errno) + ")";
        }
        return "";
      });
  view.EndProgress();
  if (controller.Outcome() != TRunOutcome::Finished) return ExitStatusOf(controller.Outcome());
  if (options.verbosity >= 1) {
    for (const std::string& line : AuthorSummaryLines(authors)) {
      std::fputs((line + "\n").c_str(), stderr);
    }
  }
  return kFinished;
}

int Run(const CliOptions& options) {
  ConsoleView view(platform::StandardErrorIsTerminal());
  TMappings mappings;
  VarnelController controller(view, mappings);
  view.SetController(&controller);
  try {
    LoadMappingFiles(mappings);
    // The list takes standard output; the log makes way for it.
    if (options.listAuthors && !options.output) view.LogToStandardError();
    controller.RadioGroup1Click(options.verbosity);
    ClientRelease release(controller);
    // Where neither TMP nor TEMP is set, as on most POSIX systems, the system's default
    // temporary directory serves.
    controller.FormCreate(options.temp ? *options.temp
                                       : platform::TempDirectoryFromEnvironment(true));
    if (options.output) view.SetOutputFileName(*options.output);

    for (const CliOptions::Root& root : options.roots) {
      if (!root.browse) {
        controller.AddRoot(root.id, std::to_string(root.id));
      } else if (!controller.ButtonSelectRootIDClick()) {
        PrintError("the browse dialog was cancelled; no root added");
      }
    }
    if (!controller.ActionStartConversionUpdate()) {
      PrintError("no root to convert");
      return kUsageError;
    }

    TRunSettings& settings = controller.Settings();
    settings.Resume = options.resume;
    settings.MaxGapSeconds = options.maxGap;
    settings.RootFolders = options.rootFolders;

    platform::InstallInterruptHandler(OnInterrupt);
    if (options.listAuthors) return ListAuthors(controller, view, options);
    controller.ActionStartConversionExecute();
    view.EndProgress();
    return ExitStatusOf(controller.Outcome());
  } catch (const std::exception& e) {
    view.EndProgress();
    PrintError(e.what());
    return kErrorRaised;
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::PrepareStandardStreams();
  const std::vector<std::string> arguments = platform::CommandLineArguments(argc, argv);
  const ParsedCommandLine parsed = ParseCommandLine(
      arguments.empty() ? arguments
                        : std::vector<std::string>(arguments.begin() + 1, arguments.end()));
  if (parsed.options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return kFinished;
  }
  if (parsed.options.version) {
    std::fputs("varnel-cli " VARNEL_VERSION "\n", stdout);
    return kFinished;
  }
  if (!parsed.error.empty()) {
    PrintError(parsed.error);
    std::fputs("Try 'varnel-cli --help'.\n", stderr);
    return kUsageError;
  }
  platform::UseUtf8Console();
  return Run(parsed.options);
}
