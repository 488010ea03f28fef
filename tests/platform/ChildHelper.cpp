// A child program for the child process tests, the same on every system:
//   args A...          writes each argument as "[A]" on a line of its own
//   count              reads its input to the end and writes how many bytes it had
//   exit N TEXT        writes TEXT to standard error and exits with N, reading nothing
//   flood N            writes N numbered lines to standard output and to standard error
//   lock PATH          takes platform::RunLock(PATH): exit 0, or 1 with the error
//   lock-and-die PATH  takes the lock and is killed holding it
//   die                is killed (POSIX: SIGKILL)
//   answer             takes ParentPipes and writes "stray" to standard output, then answers
//                      each line L of its input with "[L]", and ends with "tail" and no line end
//   hang               sleeps a minute without reading
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "platform/ChildProcess.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/RunLock.h"

namespace {

void Put(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

[[noreturn]] void Die() {
  std::fflush(nullptr);
#ifdef _WIN32
  TerminateProcess(GetCurrentProcess(), 9);
#else
  std::raise(SIGKILL);
#endif
  std::abort();
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  const std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
  const std::string mode = args.size() > 1 ? args[1] : "";
  if (mode == "args") {
    for (std::size_t i = 2; i < args.size(); ++i) Put(stdout, "[" + args[i] + "]\n");
    return 0;
  }
  if (mode == "count") {
    char buffer[65536];
    unsigned long long total = 0;
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, stdin)) total += got;
    Put(stdout, std::to_string(total) + "\n");
    return 0;
  }
  if (mode == "exit" && args.size() == 4) {
    Put(stderr, args[3] + "\n");
    return std::atoi(args[2].c_str());
  }
  if (mode == "flood" && args.size() == 3) {
    const long lines = std::atol(args[2].c_str());
    for (long i = 1; i <= lines; ++i) {
      const std::string line = "line " + std::to_string(i) + "\n";
      Put(stdout, line);
      Put(stderr, line);
    }
    return 0;
  }
  if ((mode == "lock" || mode == "lock-and-die") && args.size() == 3) {
    try {
      platform::RunLock lock(args[2]);
      if (mode == "lock-and-die") Die();
      Put(stdout, "locked\n");
      return 0;
    } catch (const platform::FileError& e) {
      Put(stderr, std::string(e.what()) + "\n");
      return 1;
    }
  }
  if (mode == "die") Die();
  if (mode == "answer") {
    platform::ParentPipes pipes;
    Put(stdout, "stray\n");
    std::fflush(stdout);
    std::string line;
    while (pipes.ReadLine(line)) {
      if (!pipes.Write("[" + line + "]\n")) return 1;
    }
    return pipes.Write("tail") ? 0 : 1;
  }
  if (mode == "hang") {
    std::this_thread::sleep_for(std::chrono::minutes(1));
    return 0;
  }
  Put(stderr, "child helper: unknown mode\n");
  return 2;
}
