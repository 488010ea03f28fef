// Another process of a client: opens a session on the served repository, reports how that
// went, and holds the session until it is told to give it back (or is killed).
//   tcsim_session_holder <report file> <release file>
// The report is "<code>\n<error text>", put in place whole. Without a session the program
// ends at once; with one it calls TCVcsRelease and ends once the release file exists.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "tcsim/Wait.h"
#include "tests/support/TestSupport.h"
#include "tests/tcsim/StandInHarness.h"

namespace fs = std::filesystem;

namespace {

// Long past any test's wait: a holder that nobody stops still ends.
constexpr auto kLongest = std::chrono::minutes(2);

void Report(const std::string& path, const std::string& text) {
  const std::string partial = path + ".partial";
  testing_support::WriteFile(partial, text);
  fs::rename(fs::u8path(partial), fs::u8path(path));
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::u8path(path), ec);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tcsim_session_holder <report file> <release file>\n");
    return 2;
  }
  try {
    tcsim_test::Client client;
    const std::int32_t code = client.initialize(0, 1, 0);
    Report(argv[1], std::to_string(code) + "\n" + (code == 0 ? "" : client.ErrorString(code)));
    if (code != 0) return 0;
    const auto end = std::chrono::steady_clock::now() + kLongest;
    while (!Exists(argv[2]) && std::chrono::steady_clock::now() < end) {
      tcsim::Wait(10);
    }
    client.release();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tcsim_session_holder: %s\n", e.what());
    return 1;
  }
}
