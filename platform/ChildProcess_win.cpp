#include <optional>
#include <stdexcept>
#include <utility>

#include <io.h>

#include "platform/ChildProcess.h"
#include "platform/ChildProcessCommon.h"
#include "platform/Process.h"
#include "platform/Win32.h"
#include "platform/Worker.h"

namespace platform {
namespace {

using win32::Handle;

// A pipe of which the child inherits one end (the read end when `childReads`), never ours.
void MakePipe(Handle& read, Handle& write, bool childReads, DWORD size,
              const std::string& program) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  if (!CreatePipe(read.Out(), write.Out(), &inheritable, size)) {
    throw FileError("cannot start " + program + ": cannot make a pipe: " + win32::LastErrorText());
  }
  SetHandleInformation(childReads ? write.Get() : read.Get(), HANDLE_FLAG_INHERIT, 0);
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The program's path: a name with a folder as it is, any other as the name plus ".exe" in
// the folders of PATH. The system's own search (the current folder, its own folders first)
// is not used: a program of that name lying in the current folder is not the one meant.
std::wstring FindProgram(const std::string& program) {
  if (program.find_first_of("\\/:") != std::string::npos) return win32::Widen(program);
  const bool named =
      program.size() > 4 &&
      _wcsicmp(win32::Widen(program.substr(program.size() - 4)).c_str(), L".exe") == 0;
  const std::wstring name = win32::Widen(program) + (named ? L"" : L".exe");
  const std::wstring folders = win32::Widen(GetEnv("PATH").value_or(std::string()));
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(L';', start);
    if (end == std::wstring::npos) end = folders.size();
    std::wstring folder = folders.substr(start, end - start);
    if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') {
      folder = folder.substr(1, folder.size() - 2);
    }
    if (!folder.empty()) {
      const bool separated = folder.back() == L'\\' || folder.back() == L'/';
      const std::wstring candidate = folder + (separated ? L"" : L"\\") + name;
      if (IsFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  throw FileError("cannot start " + program + ": not found on PATH");
}

// One of the child's output streams, read to its end on a thread of its own.
struct Capture {
  Handle pipe;
  std::string kept;
  std::size_t limit = 0;
  Worker reader;  // last: its thread ends first

  void Start() {
    reader.Run([this] {
      char buffer[65536];
      DWORD got = 0;
      // A pipe whose writers are all closed fails the read with ERROR_BROKEN_PIPE: the end.
      while (ReadFile(pipe.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        KeepLast(kept, buffer, got, limit);
      }
    });
  }
};

HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

// Reads what is there, waiting for at least one byte; 0 at the end, and a failed read (a
// broken pipe) is the end of what the other side says.
std::size_t ReadSome(HANDLE handle, char* buffer, std::size_t size) {
  DWORD got = 0;
  if (!ReadFile(handle, buffer, static_cast<DWORD>(size), &got, nullptr)) return 0;
  return got;
}

bool WriteAll(HANDLE handle, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    DWORD wrote = 0;
    const DWORD size = static_cast<DWORD>(data.size() - done);
    if (!WriteFile(handle, data.data() + done, size, &wrote, nullptr) || wrote == 0) return false;
    done += wrote;
  }
  return true;
}

}  // namespace

struct ChildProcess::State : ChildCommon {
  Handle process;
  Handle answers;                 // lines: the child's standard output
  std::string buffered;           // lines: read past the last line taken
  std::optional<Capture> output;  // kept: its standard output and error
  std::optional<Capture> errors;
  bool waited = false;
  ChildExit exit;

  ~State() {
    try {
      if (lines && !WaitFor(2000)) Kill();
      WaitForEnd();
    } catch (...) {
      // Nobody to tell: a caller that must know calls Wait().
    }
  }

  void Start(const std::vector<std::string>& arguments, const PipeTuning& tuning,
             std::size_t keptBytes);

  // True once the child has ended, waiting up to `milliseconds` for it.
  bool WaitFor(int milliseconds) {
    CloseInput();
    if (waited || process.Get() == nullptr) return true;
    if (WaitForSingleObject(process.Get(), static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0) {
      return false;
    }
    WaitForEnd();
    return true;
  }

  void Kill() {
    if (waited || process.Get() == nullptr) return;
    TerminateProcess(process.Get(), 1);
    WaitForEnd();
  }

  ChildExit WaitForEnd() {
    if (waited || process.Get() == nullptr) return exit;
    CloseInput();
    DWORD code = 0;
    if (WaitForSingleObject(process.Get(), INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.Get(), &code)) {
      throw FileError("cannot wait for " + program + " to end: " + win32::LastErrorText());
    }
    waited = true;
    exit.code = static_cast<int>(code);
    // Once it has ended, what it wrote is read to the end too.
    if (output) output->reader.Wait();
    if (errors) errors->reader.Wait();
    return exit;
  }
};

void ChildProcess::State::Start(const std::vector<std::string>& arguments, const PipeTuning& tuning,
                                std::size_t keptBytes) {
  const std::wstring path = FindProgram(program);

  // The input's pipe is made large, as Linux's is grown: writer and reader take turns less.
  const DWORD inputSize = tuning.growPipe ? 1u << 20 : 0;
  Handle inRead, inWrite, outRead, outWrite, errRead, errWrite;
  MakePipe(inRead, inWrite, true, inputSize, program);
  MakePipe(outRead, outWrite, false, 0, program);
  if (lines) {
    // Talked to in lines, what it says beside its answers goes where ours does.
    const HANDLE ours = GetStdHandle(STD_ERROR_HANDLE);
    if (ours != nullptr && ours != INVALID_HANDLE_VALUE) {
      DuplicateHandle(GetCurrentProcess(), ours, GetCurrentProcess(), errWrite.Out(), 0, TRUE,
                      DUPLICATE_SAME_ACCESS);
    }
  } else {
    MakePipe(errRead, errWrite, false, 0, program);
  }

  // The program's own path, quoted whole (the first argument has no escapes); the system is
  // given the path too, so that it searches nothing and no part of it is read as a command.
  std::string commandLine(1, '"');
  commandLine.append(win32::Narrow(path)).push_back('"');
  for (const std::string& argument : arguments) {
    commandLine.push_back(' ');
    commandLine.append(QuoteWindowsArgument(argument));
  }
  std::wstring wideCommandLine = win32::Widen(commandLine);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead.Get();
  startup.hStdOutput = outWrite.Get();
  startup.hStdError = errWrite.Get();
  PROCESS_INFORMATION started{};
  // Only one child is started at a time, so no other inherits these pipes' ends.
  if (!CreateProcessW(path.c_str(), wideCommandLine.data(), nullptr, nullptr, TRUE,
                      CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &started)) {
    const DWORD error = GetLastError();
    throw FileError("cannot start " + program + ": " + win32::ErrorText(error));
  }
  CloseHandle(started.hThread);
  process.Reset(started.hProcess);
  inRead.Reset();
  outWrite.Reset();
  errWrite.Reset();

  if (lines) {
    answers.Reset(outRead.Release());
  } else {
    output.emplace();
    output->pipe.Reset(outRead.Release());
    output->limit = keptBytes;
    output->Start();
    errors.emplace();
    errors->pipe.Reset(errRead.Release());
    errors->limit = keptBytes;
    errors->Start();
  }
  input.emplace(reinterpret_cast<std::intptr_t>(inWrite.Release()),
                "the standard input of " + program, OutputFile::Pipe{}, tuning);
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const PipeTuning& input, std::size_t keptBytes)
    : state_(std::make_unique<State>()) {
  state_->program = program;
  state_->Start(arguments, input, keptBytes);
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           Lines)
    : state_(std::make_unique<State>()) {
  state_->program = program;
  state_->lines = true;
  // Lines are few and short, each awaited: written as they come, in a pipe as it is.
  state_->Start(arguments, PipeTuning{false, 0}, 0);
}

ChildProcess::~ChildProcess() = default;
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&&) noexcept = default;

OutputFile ChildProcess::TakeInput() { return state_->TakeInput(); }
ChildExit ChildProcess::Wait() { return state_->WaitForEnd(); }

bool ChildProcess::Write(const std::string& data) { return state_->Write(data); }

bool ChildProcess::ReadLine(std::string& line) {
  const HANDLE handle = state_->answers.Get();
  if (handle == nullptr) return false;
  return TakeLine(state_->buffered, line, [handle](char* buffer, std::size_t size) {
    return ReadSome(handle, buffer, size);
  });
}

void ChildProcess::CloseInput() { state_->CloseInput(); }
void ChildProcess::Kill() { state_->Kill(); }

const std::string& ChildProcess::Output() const {
  static const std::string none;
  return state_->output ? state_->output->kept : none;
}
const std::string& ChildProcess::Errors() const {
  static const std::string none;
  return state_->errors ? state_->errors->kept : none;
}
const std::string& ChildProcess::Program() const { return state_->program; }

ParentPipes::ParentPipes() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE || output == nullptr ||
      output == INVALID_HANDLE_VALUE) {
    throw FileError("cannot take the standard input and output for messages: none are open");
  }
  // A copy of the output's handle: pointing the C runtime's standard output at standard error
  // closes the handle it had, which is this one.
  HANDLE kept = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), output, GetCurrentProcess(), &kept, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    throw FileError("cannot take the standard input and output for messages: " +
                    win32::LastErrorText());
  }
  input_ = reinterpret_cast<std::intptr_t>(input);
  output_ = reinterpret_cast<std::intptr_t>(kept);
  SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
  _dup2(2, 1);
}

// The input stays the program's standard input, which the system closes; the output is a
// copy of our own.
void ParentPipes::Release() noexcept {
  input_ = -1;
  if (output_ != -1) CloseHandle(AsHandle(std::exchange(output_, -1)));
}

bool ParentPipes::Write(const std::string& data) {
  return output_ != -1 && WriteAll(AsHandle(output_), data);
}

bool ParentPipes::ReadLine(std::string& line) {
  if (input_ == -1) return false;
  const HANDLE handle = AsHandle(input_);
  return TakeLine(buffered_, line, [handle](char* buffer, std::size_t size) {
    return ReadSome(handle, buffer, size);
  });
}

}  // namespace platform
