// Pipes 1 GiB (or argv[1] MiB) through BufferedOutput into a child program, plain and with
// each of the pipe's aids: the pipe grown, the writer's queue, both. The producer makes each
// MiB with some work of its own, as a run does between its writes, so that overlap shows.
//   pipe_bench [MiB] [work passes]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/BufferedOutput.h"
#include "platform/ChildProcess.h"

namespace {

// Fills `block` from `seed` with `passes` rounds of a cheap mixing function: work that a
// producer does per byte, tunable.
void Produce(std::vector<std::uint64_t>& block, std::uint64_t seed, int passes) {
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = seed + i;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::uint64_t& word : block) {
      word ^= word << 13;
      word ^= word >> 7;
      word ^= word << 17;
    }
  }
}

double Run(const std::vector<std::string>& command, const platform::PipeTuning& tuning,
           std::size_t mebibytes, int passes) {
  std::vector<std::uint64_t> block((1 << 20) / sizeof(std::uint64_t));
  const auto start = std::chrono::steady_clock::now();
  platform::ChildProcess child(command[0], {command.begin() + 1, command.end()}, tuning);
  platform::BufferedOutput out(child.TakeInput());
  for (std::size_t i = 0; i < mebibytes; ++i) {
    Produce(block, i, passes);
    out.Write(block.data(), block.size() * sizeof(std::uint64_t));
  }
  out.Close();
  const platform::ChildExit exit = child.Wait();
  if (!exit.Succeeded()) {
    std::fprintf(stderr, "%s: %s\n%s", command[0].c_str(), exit.Describe().c_str(),
                 child.Errors().c_str());
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
  const int passes = argc > 2 ? std::atoi(argv[2]) : 0;
  const std::vector<std::vector<std::string>> consumers = {{"sh", "-c", "cat >/dev/null"},
                                                           {"sha1sum"}};
  const struct {
    const char* name;
    platform::PipeTuning tuning;
  } ways[] = {
      {"plain pipe", {false, 0}},
      {"grown pipe", {true, 0}},
      {"queue 64 MiB", {false, std::size_t{64} << 20}},
      {"grown + queue", {true, std::size_t{64} << 20}},
  };
  std::printf("%zu MiB, %d work passes per word\n", mebibytes, passes);
  for (const auto& consumer : consumers) {
    const std::string name = consumer.size() > 1 ? consumer.back() : consumer[0];
    for (const auto& way : ways) {
      double best = 1e9;
      for (int round = 0; round < 3; ++round) {
        best = std::min(best, Run(consumer, way.tuning, mebibytes, passes));
      }
      std::printf("%-16s %-14s %6.2f s  %7.0f MiB/s\n", name.c_str(), way.name, best,
                  mebibytes / best);
    }
  }
  return 0;
}
