#include "app/WorkerMode.h"

#include <exception>

#include "app/ClientSession.h"
#include "model/run/CheckOut.h"
#include "platform/ChildProcess.h"
#include "platform/Process.h"
#include "tcclient/TCDirectIntf.h"
#include "tcclient/TCIntf.h"

namespace {

// The session as the program starts one: both libraries loaded, TCVcsInitialize(0). The
// reason it did not start, "" when it did.
std::string StartSession() {
  try {
    const std::int32_t code = TCVcsInitialize(0);
    if (code != 0) {
      std::string text;
      TCVcsErrorString(code, text);
      return "TCVcsInitialize(): " + std::to_string(code) + " " + text;
    }
    LoadTCDirectInterface();
  } catch (const std::exception& e) {
    return e.what();
  }
  return std::string();
}

}  // namespace

std::vector<std::string> WorkerCommand() { return {platform::ExecutablePath(), kWorkerArgument}; }

int RunWorkerMode() {
  platform::ParentPipes pipes;
  const std::string failure = StartSession();
  const bool said = pipes.Write(SessionLine(failure));
  int status = 0;
  if (!failure.empty() || !said) {
    status = 1;
  } else {
    TCheckOutRecord record;
    std::string line;
    while (pipes.ReadLine(line)) {
      const std::optional<TCheckOutRequest> request = ReadRequestLine(line);
      std::optional<TCheckOutAnswer> answer;
      if (request) {
        try {
          answer = CheckOutQuietly(*request, record);
        } catch (const std::exception&) {
          // A folder that cannot be listed: no answer, and the run gives the check-out to
          // another session.
        }
      }
      if (!answer || !pipes.Write(AnswerLine(*answer))) {
        status = 1;
        break;
      }
    }
  }
  EndClientSession();
  return status;
}
