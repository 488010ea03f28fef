// What the child process services of both systems share.
#include "platform/ChildProcess.h"

#include <stdexcept>
#include <utility>

#include "platform/ChildProcessCommon.h"

namespace platform {

OutputFile ChildCommon::TakeInput() {
  if (!input) {
    throw std::logic_error("ChildProcess::TakeInput() after the input was taken or closed");
  }
  OutputFile taken = std::move(*input);
  // A moved-from optional still holds a value; emptying it is what makes a later TakeInput() throw
  // and Write() return false.
  input.reset();
  return taken;
}

bool ChildCommon::Write(const std::string& data) {
  if (!input) return false;
  try {
    input->Write(data.data(), data.size());
    return true;
  } catch (const FileError&) {
    return false;
  }
}

void ChildCommon::CloseInput() {
  if (!input) return;
  // The member is emptied before closing, so a failed close leaves nothing to be closed again.
  OutputFile closing = std::move(*input);
  input.reset();
  try {
    closing.Close();
  } catch (const FileError&) {
    // The child has gone; how it ended says why.
  }
}

std::string ChildExit::Describe() const {
  if (signal != 0) return "killed by signal " + std::to_string(signal);
  return "exit status " + std::to_string(code);
}

void KeepLast(std::string& kept, const char* more, std::size_t size, std::size_t limit) {
  kept.append(more, size);
  if (kept.size() <= limit) return;
  // With a limit of 5, "ab\ncd\nef\n" has 9 bytes and is cut at 4, inside "cd"; the cut moves on
  // to 6 and "ef\n" stays. If no line end follows the cut, nothing is kept.
  std::size_t cut = kept.size() - limit;
  // A line cut at its start would read as a line of its own.
  if (cut > 0 && kept[cut - 1] != '\n') {
    const std::size_t next = kept.find('\n', cut);
    cut = next == std::string::npos ? kept.size() : next + 1;
  }
  kept.erase(0, cut);
}

bool TakeLine(std::string& buffered, std::string& line,
              const std::function<std::size_t(char*, std::size_t)>& read) {
  for (std::size_t searched = 0;;) {
    const std::size_t end = buffered.find('\n', searched);
    if (end != std::string::npos) {
      line.assign(buffered, 0, end);
      buffered.erase(0, end + 1);
      return true;
    }
    // What is buffered so far holds no line end, so the next search starts at the new bytes and a
    // long line is not scanned again for each chunk.
    searched = buffered.size();
    char chunk[4096];
    const std::size_t got = read(chunk, sizeof chunk);
    // The unfinished line stays in buffered, and line is left as it was.
    if (got == 0) return false;
    buffered.append(chunk, got);
  }
}

std::string QuoteWindowsArgument(const std::string& argument) {
  // An empty argument must be quoted too, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
    return argument;
  }
  // Backslashes are plain but before a quote, where each one is doubled and the quote
  // escaped; the closing quote counts as such.
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // One backslash before a quote becomes three: two that stand for the backslash and one that
      // escapes the quote.
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  // Without the doubling, an argument such as "a b\" would have its closing quote read as an
  // escaped one.
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

// The moved-from object is left with -1 for both ends, so its destructor does not close what this
// one now owns.
ParentPipes::ParentPipes(ParentPipes&& other) noexcept
    : input_(std::exchange(other.input_, -1)),
      output_(std::exchange(other.output_, -1)),
      buffered_(std::exchange(other.buffered_, {})) {}

ParentPipes& ParentPipes::operator=(ParentPipes&& other) noexcept {
  // On self-assignment Release() would close the very ends that are to be kept.
  if (this != &other) {
    Release();
    input_ = std::exchange(other.input_, -1);
    output_ = std::exchange(other.output_, -1);
    buffered_ = std::exchange(other.buffered_, {});
  }
  return *this;
}

ParentPipes::~ParentPipes() { Release(); }

CommandResult RunCommand(const std::string& program, const std::vector<std::string>& arguments) {
  ChildProcess child(program, arguments, PipeTuning{false, 0}, std::size_t{1} << 20);
  CommandResult result;
  // Nothing is written to the child: Wait() closes its input, so a child that reads it meets the
  // end. The texts are copied only afterwards, when they are complete.
  result.exit = child.Wait();
  result.output = child.Output();
  result.errors = child.Errors();
  return result;
}

}  // namespace platform
