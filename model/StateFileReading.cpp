/*
 * Reads a state file in two steps: the settings at once in the constructor, the whole state by the
 * worker's job between Start and Finish, or in Finish itself without a worker.
 */
#include "model/StateFileReading.h"

#include <stdexcept>
#include <utility>

#include "platform/Files.h"

namespace {

// Runs `read` and puts the path in front of the message of a StateFileError; other exceptions pass
// unchanged.
template <typename Read>
TConversionState Named(const std::string& path, Read&& read) {
  try {
    return read();
  } catch (const StateFileError& e) {
    throw StateFileError("The state file " + path + " cannot be used: " + e.what());
  }
}

}  // namespace

TStateFileReading::TStateFileReading(std::string path)
    : path_(std::move(path)), text_(platform::ReadWholeFile(path_)) {
  settings_ = Named(path_, [&] { return ReadStateSettings(text_); });
}

void TStateFileReading::Start() {
  try {
    worker_.emplace();
  } catch (const std::runtime_error&) {
    return;  // read in Finish instead
  }
  worker_->Run([this] {
    state_ = ReadStateText(text_);
    text_ = std::string();  // read: its memory goes back at once
  });
}

TConversionState TStateFileReading::Finish() {
  if (!worker_) return Named(path_, [&] { return ReadStateText(text_); });
  return Named(path_, [&] {
    // Until the job has ended it may still write state_, so the move comes after the wait.
    worker_->Wait();
    return std::move(state_);
  });
}
