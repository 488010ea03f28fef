#include "svndump/BackgroundDigests.h"

#include <cstring>
#include <stdexcept>

#include "model/sums/Digests.h"
#include "platform/Worker.h"

namespace {

// Texts are handed over in batches of about this many bytes: waking the thread for each small
// text would cost more than its sums.
constexpr std::size_t kBatchBytes = 64 << 10;

}  // namespace

TBackgroundDigests::TBackgroundDigests() = default;

void TBackgroundDigests::SumInto(char* md5, char* sha1, const std::vector<char>& content) {
  TMd5 md5Sum;
  TSha1 sha1Sum;
  md5Sum.Update(content.data(), content.size());
  sha1Sum.Update(content.data(), content.size());
  std::memcpy(md5, md5Sum.Hex().data(), kMd5Length);
  std::memcpy(sha1, sha1Sum.Hex().data(), kSha1Length);
}

TBackgroundDigests::~TBackgroundDigests() = default;

void TBackgroundDigests::Add(std::vector<char> content, std::uint64_t md5At, std::uint64_t sha1At) {
  if (!worker_ && !noWorker_) {
    try {
      worker_ = std::make_unique<platform::Worker>();
    } catch (const std::exception&) {
      // Without a second thread the sums are taken on this one, when the buffer is written.
      noWorker_ = true;
    }
  }
  waitingBytes_ += content.size();
  auto text = std::make_unique<TText>();
  text->Content = std::move(content);
  text->Md5At = md5At;
  text->Sha1At = sha1At;
  texts_.push_back(std::move(text));
  if (waitingBytes_ >= kBatchBytes) HandOver();
}

void TBackgroundDigests::HandOver() {
  if (handedOver_ == texts_.size()) return;
  std::vector<TText*> batch;
  batch.reserve(texts_.size() - handedOver_);
  for (std::size_t i = handedOver_; i < texts_.size(); ++i) batch.push_back(texts_[i].get());
  handedOver_ = texts_.size();
  waitingBytes_ = 0;
  // The thread alone touches these texts until Wait() has returned.
  auto sum = [batch = std::move(batch)] {
    for (TText* text : batch) SumInto(text->Md5, text->Sha1, text->Content);
  };
  if (worker_) {
    worker_->Run(std::move(sum));
  } else {
    sum();
  }
}

void TBackgroundDigests::Finish(char* data, std::size_t size, std::uint64_t position) {
  if (texts_.empty()) return;
  HandOver();
  if (worker_) worker_->Wait();
  const auto put = [&](std::uint64_t at, const char* hex, std::size_t length) {
    if (at < position || at + length > position + size) {
      throw std::logic_error("a text's digest lies outside the bytes being written out");
    }
    std::memcpy(data + (at - position), hex, length);
  };
  for (const auto& text : texts_) {
    put(text->Md5At, text->Md5, kMd5Length);
    put(text->Sha1At, text->Sha1, kSha1Length);
  }
  texts_.clear();
  handedOver_ = 0;
}
