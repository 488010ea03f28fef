// An update's state file, read so that its long part overlaps the loading: the file is read
// and its roots and options taken at once, so that an update of other settings is refused
// before the loading, which can take long; the rest is read on a second thread meanwhile.
#pragma once

#include <optional>
#include <string>

#include "model/ConversionState.h"
#include "platform/Worker.h"

class TStateFileReading {
 public:
  // Reads `path` and the roots and options it holds. Throws StateFileError naming the file
  // (platform::FileError when it cannot be read).
  explicit TStateFileReading(std::string path);
  TStateFileReading(const TStateFileReading&) = delete;
  TStateFileReading& operator=(const TStateFileReading&) = delete;

  // The roots and options alone.
  const TConversionState& Settings() const { return settings_; }

  // Starts reading the whole state beside the caller; on the caller's thread, in Finish, when
  // no second one can start.
  void Start();
  // The whole state. Throws StateFileError naming the file.
  TConversionState Finish();

 private:
  std::string path_;
  std::string text_;
  TConversionState settings_;
  TConversionState state_;
  // Last: ended, its job run, before what the job reads and writes goes.
  std::optional<platform::Worker> worker_;
};
