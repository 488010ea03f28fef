// An update's state file, read so that its long part overlaps the loading: the start of the
// file, with the roots and options, is read at once, so that an update of other settings or
// from a file that is not a state is refused before the loading, which can take long; the
// rest is read and checked on a second thread meanwhile.
#pragma once

#include <optional>
#include <string>

#include "model/state/StateText.h"
#include "platform/Files.h"
#include "platform/Worker.h"

class TStateFileReading {
 public:
  // Opens `path` and reads the roots and options at its start. Throws StateFileError naming
  // the file (platform::FileError when it cannot be read).
  explicit TStateFileReading(std::string path);
  TStateFileReading(const TStateFileReading&) = delete;
  TStateFileReading& operator=(const TStateFileReading&) = delete;

  // The roots and options alone.
  const TConversionState& Settings() const { return settings_; }

  // Starts reading the rest beside the caller; on the caller's thread, in Finish, when no
  // second one can start.
  void Start();
  // The whole state, checked as a whole. Throws StateFileError naming the file
  // (platform::FileError when it cannot be read).
  TConversionState Finish();

 private:
  // Appends up to `size` more bytes of the file to text_; false at its end.
  bool ReadMore(std::size_t size);
  // Reads the rest, closes the file and reads the whole state.
  void ReadRest();

  std::string path_;
  // Closed once all is read: the update replaces the file while this reading still stands,
  // which Windows refuses for a file that is open.
  std::optional<platform::InputFile> file_;
  std::string text_;  // what is read of the file so far
  TConversionState settings_;
  std::optional<TConversionState> state_;
  // Last: ended, its job run, before what the job reads and writes goes.
  std::optional<platform::Worker> worker_;
};
