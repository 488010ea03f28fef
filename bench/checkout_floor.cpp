// The least that a conversion through check-out files can cost: for each source file in the
// list, its bytes are written to a file of their own, read back into one output file, and
// that file is deleted. No client, no parsing, no dump text.
//   checkout_floor LIST TEMP_DIR OUTPUT
#include <cstdio>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool CopyAll(int from, int to, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = read(from, buffer, size);
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      const ssize_t written = write(to, buffer + done, static_cast<std::size_t>(got - done));
      if (written <= 0) return false;
      done += written;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: checkout_floor LIST TEMP_DIR OUTPUT\n", stderr);
    return 2;
  }
  std::FILE* list = std::fopen(argv[1], "r");
  if (list == nullptr) return 1;
  const int output = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (output < 0) return 1;
  constexpr std::size_t kChunk = 1 << 20;
  auto buffer = std::make_unique_for_overwrite<char[]>(kChunk);
  const std::string checkedOut = std::string(argv[2]) + "/checked-out";
  char line[4096];
  long count = 0;
  while (std::fgets(line, sizeof line, list) != nullptr) {
    std::string source(line);
    if (!source.empty() && source.back() == '\n') source.pop_back();
    const int in = open(source.c_str(), O_RDONLY);
    const int out = open(checkedOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0 || !CopyAll(in, out, buffer.get(), kChunk)) return 1;
    close(in);
    if (close(out) != 0) return 1;
    const int back = open(checkedOut.c_str(), O_RDONLY);
    if (back < 0 || !CopyAll(back, output, buffer.get(), kChunk)) return 1;
    close(back);
    if (unlink(checkedOut.c_str()) != 0) return 1;
    ++count;
  }
  std::fclose(list);
  if (close(output) != 0) return 1;
  std::printf("%ld files\n", count);
  return 0;
}
