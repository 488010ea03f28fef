// varnel-cli: the conversion of the main window, driven from the command line.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "app/AuthorListFile.h"
#include "app/ClientSession.h"
#include "app/MappingFiles.h"
#include "app/VarnelController.h"
#include "app/WorkerMode.h"
#include "app/cli/CommandLine.h"
#include "app/cli/ConsoleView.h"
#include "platform/Console.h"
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

// Loads the roots and writes their authors to standard output or to --output. A list that
// cannot be written fails the run.
int ListAuthors(VarnelController& controller, ConsoleView& view) {
  const TRunOptions& options = controller.Options();
  std::vector<TAuthorEntry> authors;
  controller.ActionListAuthorsExecute(authors, [&](const std::vector<TAuthorEntry>& list) {
    return WriteAuthorList(list, options.Settings.StandardOutput ? std::nullopt : options.Output);
  });
  view.EndProgress();
  if (controller.Outcome() != TRunOutcome::Finished) return ExitStatusOf(controller.Outcome());
  if (options.Verbosity >= 1) {
    for (const std::string& line : AuthorSummaryLines(authors)) {
      std::fputs((line + "\n").c_str(), stderr);
    }
  }
  return kFinished;
}

int UsageError(const std::string& message) {
  PrintError(message);
  std::fputs("Try 'varnel-cli --help'.\n", stderr);
  return kUsageError;
}

// The controller has taken the options.
int Run(VarnelController& controller, ConsoleView& view, TMappings& mappings) {
  const TRunOptions& options = controller.Options();
  try {
    LoadMappingFiles(mappings);
    // Refused before the loading, like every usage error.
    if (const std::string refusal = controller.ZonesRefusal(); !refusal.empty()) {
      return UsageError(refusal);
    }
    // The list, the dump or the stream takes standard output; the log makes way for it.
    if (options.Settings.StandardOutput || (options.ListAuthors && !options.Output)) {
      view.LogToStandardError();
    }
    ClientRelease release(controller);
    // Where neither TMP nor TEMP is set, as on most POSIX systems, the system's default
    // temporary directory serves.
    controller.FormCreate(options.Temp ? *options.Temp
                                       : platform::TempDirectoryFromEnvironment(
                                             platform::TTempLookup::WithSystemDefault));
    if (options.Output) view.SetOutputFileName(*options.Output);

    for (const TRootChoice& root : options.Roots) {
      if (!root.Browse) {
        controller.AddRoot(root.ID, std::to_string(root.ID));
      } else if (!controller.ButtonSelectRootIDClick()) {
        PrintError("the browse dialog was cancelled; no root added");
      }
    }
    if (!controller.ActionStartConversionUpdate()) {
      PrintError("no root to convert");
      return kUsageError;
    }

    platform::InstallInterruptHandler(OnInterrupt);
    if (options.ListAuthors) return ListAuthors(controller, view);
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
  if (arguments.size() == 2 && arguments[1] == kWorkerArgument) return RunWorkerMode();
  const ParsedCommandLine parsed = ParseCommandLine(
      arguments.empty() ? arguments
                        : std::vector<std::string>(arguments.begin() + 1, arguments.end()));
  if (!parsed.error.empty()) return UsageError(parsed.error);

  ConsoleView view(platform::StandardErrorIsTerminal());
  TMappings mappings;
  VarnelController controller(view, mappings);
  view.SetController(&controller);
  if (const auto bad = controller.TakeRunOptions(parsed.given)) {
    return UsageError(OptionErrorText(*bad));
  }
  const TRunOptions& options = controller.Options();
  if (options.Help) {
    std::fputs(UsageText().c_str(), stdout);
    return kFinished;
  }
  if (options.Version) {
    std::fputs("varnel-cli " VARNEL_VERSION "\n", stdout);
    return kFinished;
  }
  if (options.Roots.empty()) return UsageError("no root given: use --root ID or --browse");
  if (const std::string refusal = controller.OptionsRefusal(); !refusal.empty()) {
    return UsageError(refusal);
  }
  // Read once, before anything is loaded: a rule that cannot be used is the user's to fix.
  if (const std::string refusal = controller.ReadRules(); !refusal.empty()) {
    return UsageError(refusal);
  }
  platform::UseUtf8Console();
  return Run(controller, view, mappings);
}
