// varnel-cli: the conversion of the main window, driven from the command line.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "app/MappingFiles.h"
#include "app/VarnelController.h"
#include "app/cli/CommandLine.h"
#include "app/cli/ConsoleView.h"
#include "platform/Console.h"
#include "platform/Process.h"
#include "tcclient/TCDirectIntf.h"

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

// The window's start-up takes the temporary directory from TMP, else TEMP. --temp stands
// in for TMP; on POSIX, where neither is usually set, TMPDIR and then /tmp follow.
void PrepareTemporaryDirectory(const CliOptions& options) {
  if (options.temp) {
    platform::SetEnv("TMP", *options.temp);
    return;
  }
#ifndef _WIN32
  const auto nonEmpty = [](const char* name) {
    const auto value = platform::GetEnv(name);
    return value && !value->empty() ? value : std::nullopt;
  };
  if (nonEmpty("TMP") || nonEmpty("TEMP")) return;
  platform::SetEnv("TMP", nonEmpty("TMPDIR").value_or("/tmp"));
#endif
}

// Program end, as the window's: the core library first, then the main one.
class ClientRelease {
 public:
  explicit ClientRelease(VarnelController& controller) : controller_(controller) {}
  ~ClientRelease() {
    try {
      UnloadTCDirectInterface();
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

int Run(const CliOptions& options) {
  ConsoleView view(platform::StandardErrorIsTerminal());
  VarnelController controller(view);
  view.SetController(&controller);
  try {
    LoadMappingFiles();
    PrepareTemporaryDirectory(options);
    controller.RadioGroup1Click(options.verbosity);
    ClientRelease release(controller);
    controller.FormCreate();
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

    platform::InstallInterruptHandler(OnInterrupt);
    controller.ActionStartConversionExecute();
    view.EndProgress();
    if (controller.Data().Aborted) return kAborted;
    return view.Outcome() == "Conversion finished successfully" ? kFinished : kPhaseFailed;
  } catch (const std::exception& e) {
    view.EndProgress();
    PrintError(e.what());
    return kErrorRaised;
  }
}

}  // namespace

int main(int argc, char** argv) {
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
