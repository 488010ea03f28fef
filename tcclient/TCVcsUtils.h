// Installation folder, check-out record and client text helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tcclient/TCAbi.h"

// The client's installation folder: the registry value "InstallDir" under
// "\Software\Qsc\Team Coherence" of the current user, else the executable's folder (which
// is then written back when the key exists).
std::string GetTCInstallDir();

// The path with a path separator at its end. On Windows that is a backslash; on POSIX,
// where a backslash is an ordinary file-name character, it is "/".
std::string AddTrailingBackslash(const std::string& path);

// A new record with its four buffers, all empty, zeros and false.
TTCCheckOutInfo* NewCheckOutInfo();
// Frees the four buffers and the record; null is ignored.
void FreeCheckOutInfo(TTCCheckOutInfo* info);

// Owns one check-out record for its lifetime.
class CheckOutInfoHolder {
 public:
  CheckOutInfoHolder() : info_(NewCheckOutInfo()) {}
  ~CheckOutInfoHolder() { FreeCheckOutInfo(info_); }
  CheckOutInfoHolder(const CheckOutInfoHolder&) = delete;
  CheckOutInfoHolder& operator=(const CheckOutInfoHolder&) = delete;
  TTCCheckOutInfo* get() const { return info_; }
  TTCCheckOutInfo* operator->() const { return info_; }

 private:
  TTCCheckOutInfo* info_;
};

// Puts `utf8` into a record buffer of `size` bytes in the system ANSI code page; false,
// leaving the buffer unchanged, when it would not fit whole with its terminating zero.
bool SetCheckOutText(char* buffer, int size, const std::string& utf8);
// The text of a record buffer, as UTF-8.
std::string CheckOutText(const char* buffer);

// Replaces `lines` by the lines of a narrow, carriage-return separated client text.
void ClientTextToLines(const char* text, std::vector<std::string>& lines);
