// Loads a stand-in repository the way a conversion run does and reports time and memory.
// Linux and glibc only: memory figures come from /proc/self/status and mallinfo2(), the heap
// bytes in use (chunk overhead included), which RSS cannot show: the records reuse memory
// that the stand-in freed after parsing its repository.
#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "model/records/Loader.h"
#include "model/run/TCallbackData.h"
#include "tcclient/TCDirectIntf.h"
#include "tcclient/TCIntf.h"

namespace {

class QuietHost : public Host {
 public:
  void AppendLogLine(const std::string& line) override {
    ++lines;
    if (echo) std::printf("%s\n", line.c_str());
  }
  void ClearLog() override {}
  void SetProgressMaximum(std::int32_t) override {}
  void SetProgressPosition(std::int32_t) override {}
  void ProcessMessages() override { ++pumps; }

  bool echo = false;
  long lines = 0;
  long pumps = 0;
};

long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.compare(0, prefix.size(), prefix) == 0) {
      std::istringstream value(line.substr(prefix.size()));
      long kib = 0;
      value >> kib;
      return kib;
    }
  }
  return -1;
}

// Heap bytes of a text beyond the string object (libstdc++ keeps up to 15 in place).
std::size_t TextHeap(const std::string& text) {
  return text.capacity() > 15 ? text.capacity() + 1 : 0;
}

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

bool StopAtOnce(void*, std::int32_t, const std::string&, const std::string&, std::uint32_t,
                std::int32_t) {
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: bench_load ROOT_ID [VERBOSITY]\n"
                 "the repository is the one TCSIM_REPOSITORY names\n");
    return 2;
  }
  TCallbackData data;
  QuietHost host;
  data.host = &host;
  data.RootIDs.push_back(static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)));
  data.RootTexts.push_back("root 0");
  data.Verbosity = argc > 2 ? std::atoi(argv[2]) : 0;
  host.echo = data.Verbosity > 0;

  if (std::int32_t code = TCVcsInitialize(0); code != 0) {
    std::fprintf(stderr, "TCVcsInitialize failed: %d\n", code);
    return 1;
  }
  // Both client libraries hold a parsed copy of the repository; let them load it first so
  // that the figures below are the loader's own.
  VcsEnumLabels(0, 0, 1, StopAtOnce, nullptr);
  const long rssBefore = StatusKiB("VmRSS");
  const std::size_t heapBefore = HeapInUse();

  const auto start = std::chrono::steady_clock::now();
  const bool loaded = LoadTCData(data);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long rssAfter = StatusKiB("VmRSS");
  const std::size_t heapAfter = HeapInUse();

  std::size_t textBytes = 0;
  for (const auto& r : data.FileRevisions) {
    textBytes +=
        TextHeap(r->Name) + TextHeap(r->Author) + TextHeap(r->Comments) + TextHeap(r->LockedBy);
  }
  const double revisions = static_cast<double>(data.FileRevisions.size());
  const double heapBytes = static_cast<double>(heapAfter) - static_cast<double>(heapBefore);
  const double ownBytes = heapBytes - static_cast<double>(textBytes);

  std::printf("loaded: %s\n", loaded ? "yes" : "no");
  std::printf("folders %zu, files %zu, revisions %zu, labels %zu, log lines %ld, pumps %ld\n",
              data.Folders.size(), data.Files.size(), data.FileRevisions.size(), data.Labels.size(),
              host.lines, host.pumps);
  std::printf("load time: %.3f s (%.2f us per revision)\n", seconds,
              revisions > 0 ? seconds * 1e6 / revisions : 0.0);
  std::printf("RSS before load: %ld KiB, after: %ld KiB, peak of process: %ld KiB\n", rssBefore,
              rssAfter, StatusKiB("VmHWM"));
  std::printf("heap grown by the load: %.0f bytes; texts of revisions on the heap: %zu bytes\n",
              heapBytes, textBytes);
  std::printf("own memory per revision beyond its texts: %.0f bytes (record object %zu bytes)\n",
              revisions > 0 ? ownBytes / revisions : 0.0, sizeof(TTCFileRevisionRecord));
  data.ClearRecords();
  ReleaseTCInterface();
  UnloadTCDirectInterface();
  return loaded ? 0 : 1;
}
