#include <utility>

#include "platform/ChildProcess.h"
#include "platform/Process.h"
#include "platform/Win32.h"
#include "platform/Worker.h"

namespace platform {
namespace {

class Handle {
 public:
  Handle() = default;
  ~Handle() { Reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE Get() const { return handle_; }
  HANDLE* Out() { return &handle_; }
  HANDLE Release() { return std::exchange(handle_, nullptr); }
  void Reset(HANDLE handle = nullptr) {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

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

}  // namespace

struct ChildProcess::State {
  std::string program;
  Handle process;
  std::unique_ptr<OutputFile> input;
  Capture output;
  Capture errors;
  bool waited = false;
  ChildExit exit;

  ~State() {
    try {
      WaitForEnd();
    } catch (...) {
      // Nobody to tell: a caller that must know calls Wait().
    }
  }

  ChildExit WaitForEnd() {
    if (waited || process.Get() == nullptr) return exit;
    if (input) {
      std::unique_ptr<OutputFile> closing = std::move(input);
      try {
        closing->Close();
      } catch (const FileError&) {
        // The child has gone; how it ended says why.
      }
    }
    DWORD code = 0;
    if (WaitForSingleObject(process.Get(), INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.Get(), &code)) {
      throw FileError("cannot wait for " + program + " to end: " + win32::LastErrorText());
    }
    waited = true;
    exit.code = static_cast<int>(code);
    output.reader.Wait();
    errors.reader.Wait();
    return exit;
  }
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const PipeTuning& input, std::size_t keptBytes)
    : state_(std::make_unique<State>()) {
  State& state = *state_;
  state.program = program;
  const std::wstring path = FindProgram(program);

  // The input's pipe is made large, as Linux's is grown: writer and reader take turns less.
  const DWORD inputSize = input.growPipe ? 1u << 20 : 0;
  Handle inRead, inWrite, outRead, outWrite, errRead, errWrite;
  MakePipe(inRead, inWrite, true, inputSize, program);
  MakePipe(outRead, outWrite, false, 0, program);
  MakePipe(errRead, errWrite, false, 0, program);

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
  state.process.Reset(started.hProcess);
  inRead.Reset();
  outWrite.Reset();
  errWrite.Reset();

  state.output.pipe.Reset(outRead.Release());
  state.output.limit = keptBytes;
  state.output.Start();
  state.errors.pipe.Reset(errRead.Release());
  state.errors.limit = keptBytes;
  state.errors.Start();
  state.input =
      std::make_unique<OutputFile>(reinterpret_cast<std::intptr_t>(inWrite.Release()),
                                   "the standard input of " + program, OutputFile::Pipe{}, input);
}

ChildProcess::~ChildProcess() = default;
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&&) noexcept = default;

std::unique_ptr<OutputFile> ChildProcess::TakeInput() { return std::move(state_->input); }
ChildExit ChildProcess::Wait() { return state_->WaitForEnd(); }
const std::string& ChildProcess::Output() const { return state_->output.kept; }
const std::string& ChildProcess::Errors() const { return state_->errors.kept; }
const std::string& ChildProcess::Program() const { return state_->program; }

}  // namespace platform
