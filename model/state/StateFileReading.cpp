#include "model/state/StateFileReading.h"

#include <stdexcept>
#include <utility>

namespace {

// Enough for the version line and the settings of any state we write, in one read.
constexpr std::size_t kHeadSize = 1 << 16;

template <typename Read>
auto Named(const std::string& path, Read&& read) {
  try {
    return read();
  } catch (const StateFileError& e) {
    throw StateFileError("The state file " + path + " cannot be used: " + e.what());
  }
}

}  // namespace

TStateFileReading::TStateFileReading(std::string path) : path_(std::move(path)) {
  file_.emplace(path_);
  while (ReadMore(kHeadSize)) {
    if (auto settings = Named(path_, [&] { return ReadStateSettings(text_); })) {
      settings_ = std::move(*settings);
      return;
    }
  }
  // All of it read before its settings were whole: a small file, or one that is not ours.
  file_.reset();
  state_ = Named(path_, [&] { return ReadStateText(text_); });
  settings_ = *state_;
}

bool TStateFileReading::ReadMore(std::size_t size) {
  const std::size_t had = text_.size();
  text_.resize(had + size);
  const std::size_t read = file_->Read(text_.data() + had, size);
  text_.resize(had + read);
  return read != 0;
}

void TStateFileReading::ReadRest() {
  // Its start has the shape of a state: the rest is read into a buffer of the whole at once.
  std::size_t had = text_.size();
  const auto size = static_cast<std::size_t>(file_->Size());
  if (size > had) {
    text_.resize(size);
    for (std::size_t read;
         had < size && (read = file_->Read(text_.data() + had, size - had)) != 0;) {
      had += read;
    }
    text_.resize(had);
  }
  // A file that grew since it was measured.
  while (ReadMore(kHeadSize)) {
  }
  file_.reset();
  state_ = ReadStateText(text_);
  text_ = std::string();  // read: its memory goes back at once
}

void TStateFileReading::Start() {
  if (state_) return;
  try {
    worker_.emplace();
  } catch (const std::runtime_error&) {
    return;  // read in Finish instead
  }
  worker_->Run([this] { ReadRest(); });
}

TConversionState TStateFileReading::Finish() {
  return Named(path_, [&] {
    if (worker_) {
      worker_->Wait();
    } else if (!state_) {
      ReadRest();
    }
    return std::move(*state_);
  });
}
