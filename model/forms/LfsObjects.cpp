#include "model/forms/LfsObjects.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "platform/Folders.h"

namespace {

std::string InFolder(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += name;
  return path;
}

}  // namespace

std::string LfsPointer(std::string_view oid, std::uint64_t size) {
  if (size == 0) return {};
  std::string pointer = "version ";
  pointer += kLfsPointerVersion;
  pointer += "\noid sha256:";
  pointer += oid;
  pointer += "\nsize ";
  pointer += std::to_string(size);
  pointer += '\n';
  return pointer;
}

std::size_t LfsPointerSize(std::uint64_t size) {
  if (size == 0) return 0;
  constexpr std::size_t kFixed = sizeof("version ") - 1 + kLfsPointerVersion.size() +
                                 sizeof("\noid sha256:") - 1 + 64 + sizeof("\nsize ") - 1 + 1;
  return kFixed + std::to_string(size).size();
}

std::string LfsObjectPath(const std::string& dir, std::string_view oid) {
  return InFolder(InFolder(InFolder(dir, oid.substr(0, 2)), oid.substr(2, 2)), oid);
}

TLfsObjectWriter::TLfsObjectWriter(std::string dir) : dir_(std::move(dir)) {
  const std::string tmp = InFolder(dir_, "tmp");
  platform::MakeFolders(tmp);
  // Another run, or another writer of this one, may be writing beside this one.
  std::random_device random;
  std::mt19937_64 generator((static_cast<std::uint64_t>(random()) << 32) ^ random() ^
                            reinterpret_cast<std::uintptr_t>(this));
  for (int attempt = 0;; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.part", static_cast<unsigned long long>(generator()));
    const std::string candidate = InFolder(tmp, name);
    try {
      // Unbuffered: the content comes in large parts, and a buffer per object would cost
      // more than it saves where many objects are small.
      output_.emplace(candidate, platform::OutputFile::NewOnly{});
      temporary_ = candidate;
      return;
    } catch (const platform::FileExistsError&) {
      if (attempt >= 100) throw;
    }
  }
}

TLfsObjectWriter::~TLfsObjectWriter() {
  if (!finished_) RemoveTemporary();
}

void TLfsObjectWriter::RemoveTemporary() {
  if (output_) {
    // Its content is thrown away: a failed close does not matter, an open file could not
    // be deleted on Windows.
    try {
      output_->Close();
    } catch (const platform::FileError&) {
    }
    output_.reset();
  }
  std::string error;
  platform::DeleteFileForced(temporary_, error);
}

void TLfsObjectWriter::Update(const void* data, std::size_t size) {
  output_->Write(data, size);
  sum_.Update(data, size);
  size_ += size;
}

void TLfsObjectWriter::CopyFrom(platform::InputFile& source, std::uint64_t size,
                                const std::function<void(const char*, std::size_t)>& seen) {
  std::vector<char> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(size, 1 << 18)));
  for (std::uint64_t copied = 0; copied < size;) {
    const std::size_t got =
        platform::ReadNextPart(source, chunk.data(), chunk.size(), copied, size);
    if (seen) seen(chunk.data(), got);
    Update(chunk.data(), got);
    copied += got;
  }
}

std::string TLfsObjectWriter::Finish() {
  // A failure here is the end of this object: the temporary goes at once, not only when the
  // writer does.
  finished_ = true;
  try {
    output_->Close();
    output_.reset();
    std::string oid = sum_.Hex();
    const std::string path = LfsObjectPath(dir_, oid);
    // A file of the object's name and size is the object; one of another size was left by
    // something else, and is replaced.
    const platform::FileStamp there = platform::StampOfFile(path);
    if (size_ == 0 || (there.isFile && there.size == size_)) {
      RemoveTemporary();
    } else {
      platform::MakeFolders(path.substr(0, path.size() - oid.size() - 1));
      platform::RenameOver(temporary_, path);
      stored_ = true;
    }
    return oid;
  } catch (...) {
    RemoveTemporary();
    throw;
  }
}
