#include <io.h>

#include "platform/PipedProcess.h"
#include "platform/Win32.h"

namespace platform {

namespace {

HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }
std::intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

void CloseIf(std::intptr_t& handle) {
  if (handle != -1 && handle != 0) CloseHandle(AsHandle(handle));
  handle = -1;
}

// One argument as the C runtime's parser reads it back: quoted, with the backslashes before a
// quote (and before the closing one) doubled.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  text.append(2 * backslashes, L'\\');
  return text + L"\"";
}

bool WriteAll(std::intptr_t handle, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    DWORD wrote = 0;
    const DWORD size = static_cast<DWORD>(data.size() - done);
    if (!WriteFile(AsHandle(handle), data.data() + done, size, &wrote, nullptr) || wrote == 0) {
      return false;
    }
    done += wrote;
  }
  return true;
}

std::size_t ReadSome(std::intptr_t handle, char* buffer, std::size_t size) {
  DWORD got = 0;
  // A broken pipe is the end of what the other side says.
  if (!ReadFile(AsHandle(handle), buffer, static_cast<DWORD>(size), &got, nullptr)) return 0;
  return got;
}

}  // namespace

PipedProcess::PipedProcess(const std::vector<std::string>& arguments) {
  if (arguments.empty()) throw ProcessError("cannot start a program: none was named");
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE childInput = nullptr, toChild = nullptr, fromChild = nullptr, childOutput = nullptr;
  if (!CreatePipe(&childInput, &toChild, &inherited, 0)) {
    throw ProcessError("cannot make a pipe for " + arguments[0] + ": " + win32::LastErrorText());
  }
  if (!CreatePipe(&fromChild, &childOutput, &inherited, 0)) {
    const std::string reason = win32::LastErrorText();
    CloseHandle(childInput);
    CloseHandle(toChild);
    throw ProcessError("cannot make a pipe for " + arguments[0] + ": " + reason);
  }
  // Our ends stay ours.
  SetHandleInformation(toChild, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(fromChild, HANDLE_FLAG_INHERIT, 0);
  HANDLE childError = nullptr;
  const HANDLE ourError = GetStdHandle(STD_ERROR_HANDLE);
  if (ourError != nullptr && ourError != INVALID_HANDLE_VALUE) {
    DuplicateHandle(GetCurrentProcess(), ourError, GetCurrentProcess(), &childError, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);
  }
  std::wstring commandLine;
  for (const std::string& argument : arguments) {
    if (!commandLine.empty()) commandLine += L' ';
    commandLine += Quoted(win32::Widen(argument));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput;
  startup.hStdOutput = childOutput;
  startup.hStdError = childError;
  PROCESS_INFORMATION started{};
  const std::wstring program = win32::Widen(arguments[0]);
  // A process group of its own takes no Ctrl+C of our console; no window of its own either.
  const BOOL ok = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                 CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW, nullptr, nullptr,
                                 &startup, &started);
  const std::string reason = ok ? std::string() : win32::LastErrorText();
  CloseHandle(childInput);
  CloseHandle(childOutput);
  if (childError != nullptr) CloseHandle(childError);
  if (!ok) {
    CloseHandle(toChild);
    CloseHandle(fromChild);
    throw ProcessError("cannot start " + arguments[0] + ": " + reason);
  }
  CloseHandle(started.hThread);
  id_ = FromHandle(started.hProcess);
  input_ = FromHandle(toChild);
  output_ = FromHandle(fromChild);
}

PipedProcess::~PipedProcess() {
  CloseInput();
  if (!WaitFor(2000)) Kill();
  CloseIf(output_);
  CloseIf(id_);
}

bool PipedProcess::Write(const std::string& data) { return input_ != -1 && WriteAll(input_, data); }

std::size_t PipedProcess::Read(char* buffer, std::size_t size) {
  return output_ == -1 ? 0 : ReadSome(output_, buffer, size);
}

void PipedProcess::CloseInput() { CloseIf(input_); }

void PipedProcess::Kill() {
  if (ended_) return;
  TerminateProcess(AsHandle(id_), 1);
  WaitForSingleObject(AsHandle(id_), INFINITE);
  ended_ = true;
}

bool PipedProcess::WaitFor(int milliseconds) {
  if (!ended_) {
    ended_ = WaitForSingleObject(AsHandle(id_), static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0;
  }
  return ended_;
}

ParentPipes::ParentPipes() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE || output == nullptr ||
      output == INVALID_HANDLE_VALUE) {
    throw ProcessError("cannot take the standard input and output for messages: none are open");
  }
  input_ = FromHandle(input);
  output_ = FromHandle(output);
  SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
  _dup2(2, 1);
}

bool ParentPipes::Write(const std::string& data) { return WriteAll(output_, data); }

std::size_t ParentPipes::Read(char* buffer, std::size_t size) {
  return ReadSome(input_, buffer, size);
}

}  // namespace platform
