// The current user's registry root as a text file of our own (format in Registry.h).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace platform {
namespace {

// Reads the environment anew on each call. A variable set to an empty text counts as unset. With
// none of the three set the result is empty, which Load takes for a missing file and
// CreateCurrentUserKeyForTests refuses.
std::string RegistryFile() {
  const char* file = std::getenv("VARNEL_REGISTRY");
  if (file != nullptr && *file != '\0') return file;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config != '\0') return std::string(config) + "/varnel/registry";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::string(home) + "/.config/varnel/registry";
  return std::string();
}

// The form in which key paths are compared: no outer backslashes, upper case.
std::string KeyId(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  // "\Software\Qsc\" becomes "SOFTWARE\QSC", and a lone "\" becomes the empty id, which stands for
  // the root.
  return UpperCase(path);
}

// The line that starts a key, as written for `path`.
std::string HeaderLine(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  return "[\\" + std::string(path) + "]";
}

// Whether the key `header` is the key `id` or lies below it.
bool IsAtOrBelow(const std::string& header, const std::string& id) {
  // The backslash after the prefix is required, or "SOFTWARE\QSCOTT" would count as lying below
  // "SOFTWARE\QSC". The empty id is the root, and every key lies below it.
  return id.empty() || header == id ||
         (header.size() > id.size() && header.compare(0, id.size(), id) == 0 &&
          header[id.size()] == '\\');
}

// The id of the key that a line starts, or nullopt for any other line. The "]" must be the very
// last character: with a space after it the line starts no key, and ParseValueLine ignores it too.
std::optional<std::string> HeaderKeyId(const std::string& line) {
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  return KeyId(std::string_view(line).substr(1, line.size() - 2));
}

struct ValueLine {
  std::string name;
  std::string type;
  std::string value;
};

// Splits at the first "=", so a value may itself hold "=", and then at the last ":" before it. The
// line `a:b:sz=x=y` gives the name "a:b", the type "sz" and the value "x=y". Comments, key lines,
// blank lines and lines without "=" give nullopt.
std::optional<ValueLine> ParseValueLine(const std::string& line) {
  if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') return std::nullopt;
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos) return std::nullopt;
  ValueLine parsed;
  std::string left = line.substr(0, equals);
  const std::size_t colon = left.rfind(':');
  if (colon != std::string::npos) {
    parsed.type = left.substr(colon + 1);
    for (char& c : parsed.type) {
      // Types are compared in lower case, so "SZ" in the file is the same as "sz".
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    left.resize(colon);
  } else {
    parsed.type = "sz";
  }
  parsed.name = std::move(left);
  parsed.value = line.substr(equals + 1);
  return parsed;
}

// The whole file held as lines. Lines that are neither keys nor values stay in place, so comments
// survive a Load, a change through Lines() and a Save. Nothing is cached between operations: each
// one loads the file afresh into its own object.
class RegistryText {
 public:
  // False when the file does not exist; throws FileError when it cannot be read.
  bool Load(const std::string& file) {
    // Cleared before the file is looked for, so a false result leaves an empty registry that can
    // still be filled and saved.
    lines_.clear();
    if (file.empty() || !FileExists(file)) return false;
    const std::string text = ReadWholeFile(file);
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(std::move(line));
      start = end + 1;
    }
    return true;
  }

  // Writes a new file beside the old one and puts it in its place, so that a failed
  // write never leaves half a registry.
  void Save(const std::string& file) const {
    std::string text;
    for (const std::string& line : lines_) text += line + "\n";
    // The process number keeps two programs that save at once from writing the same temporary
    // file. It lies in the same folder because rename cannot move a file to another file system.
    const std::string temp = file + ".tmp-" + std::to_string(getpid());
    try {
      OutputFile output(temp);
      output.Write(text.data(), text.size());
      output.Close();
    } catch (...) {
      std::remove(temp.c_str());
      throw;
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
      // Kept before remove, which may change errno.
      const int error = errno;
      std::remove(temp.c_str());
      throw FileError("cannot replace file '" + file +
                      "': " + std::system_category().message(error));
    }
  }

  // True also for a key that has no line of its own but has a key below it. FindSection then still
  // finds nothing, and WriteText has to add the line.
  bool KeyExists(const std::string& id) const {
    for (const std::string& line : lines_) {
      std::optional<std::string> header = HeaderKeyId(line);
      if (header && IsAtOrBelow(*header, id)) return true;
    }
    return false;
  }

  // The index of the key's own line, or lines_.size().
  std::size_t FindSection(const std::string& id) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      // Where a key has several sections, the first one counts. A line that starts no key gives
      // nullopt, which equals no id.
      if (HeaderKeyId(lines_[i]) == id) return i;
    }
    return lines_.size();
  }

  // The index of the next key's line, or lines_.size() for the last section; `header` must be the
  // index of a key line.
  std::size_t SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && !HeaderKeyId(lines_[i])) ++i;
    return i;
  }

  // The index of the value's line in the key's section, or lines_.size().
  std::size_t FindValue(const std::string& id, const std::string& name) const {
    const std::size_t header = FindSection(id);
    if (header == lines_.size()) return lines_.size();
    const std::string wanted = UpperCase(name);
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
      std::optional<ValueLine> value = ParseValueLine(lines_[i]);
      // With duplicate names the first line wins, for reading and for writing alike.
      if (value && UpperCase(value->name) == wanted) return i;
    }
    return lines_.size();
  }

  std::vector<std::string>& Lines() { return lines_; }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

std::string Describe(const char* action, const std::string& name, const std::string& key) {
  return std::string("cannot ") + action + " registry value '" + name + "' of key '" + key + "': ";
}

// Makes each folder on the way, starting the search at 1 to pass over the root's slash:
// "/a/b/registry" makes "/a" and then "/a/b". The results are not checked, since folders that
// exist already make mkdir fail.
void CreateParentFolders(const std::string& file) {
  for (std::size_t slash = file.find('/', 1); slash != std::string::npos;
       slash = file.find('/', slash + 1)) {
    mkdir(file.substr(0, slash).c_str(), 0700);
  }
}

}  // namespace

// Leaves no file open. The key remembers only its path and the file chosen now, so a later change
// of the environment does not move an open key to another file.
std::optional<RegistryKey> RegistryKey::OpenCurrentUser(const std::string& path) {
  const std::string file = RegistryFile();
  RegistryText text;
  try {
    if (!text.Load(file)) return std::nullopt;
  } catch (const FileError&) {
    return std::nullopt;  // unreadable: a key that cannot be opened
  }
  if (!text.KeyExists(KeyId(path))) return std::nullopt;
  RegistryKey key;
  key.path_ = path;
  key.file_ = file;
  return key;
}

RegistryKey::~RegistryKey() = default;

RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      path_(std::move(other.path_)),
      file_(std::move(other.file_)) {}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
  handle_ = std::exchange(other.handle_, nullptr);
  path_ = std::move(other.path_);
  file_ = std::move(other.file_);
  return *this;
}

std::string RegistryKey::ReadText(const std::string& name) const {
  RegistryText text;
  try {
    // The file is loaded again because the key may have gone since it was opened. RegistryError is
    // not a FileError, so this throw passes the handler below unchanged.
    if (!text.Load(file_) || !text.KeyExists(KeyId(path_))) {
      throw RegistryError(Describe("read", name, path_) + "the key has been deleted");
    }
  } catch (const FileError& error) {
    throw RegistryError(Describe("read", name, path_) + error.what());
  }
  const std::size_t index = text.FindValue(KeyId(path_), name);
  if (index == text.Lines().size()) return std::string();
  // FindValue returns only lines that ParseValueLine accepts, so there is a result to dereference
  // here.
  ValueLine value = *ParseValueLine(text.Lines()[index]);
  if (value.type != "sz" && value.type != "expand_sz") {
    throw RegistryError(Describe("read", name, path_) + "not a text value (type " + value.type +
                        ")");
  }
  return value.value;
}

void RegistryKey::WriteText(const std::string& name, const std::string& value) {
  // Each of these would be read back as something else: "=" ends the name early, a leading "[",
  // "#" or ";" makes the line a key or a comment, and a line break splits it. An empty name is
  // allowed and gives "=value".
  if (name.find_first_of("=\r\n") != std::string::npos ||
      (!name.empty() && (name[0] == '[' || name[0] == '#' || name[0] == ';')) ||
      value.find_first_of("\r\n") != std::string::npos) {
    throw RegistryError(Describe("write", name, path_) + "the name or text cannot be stored");
  }
  const std::string id = KeyId(path_);
  const std::string line =
      (name.find(':') != std::string::npos ? name + ":sz" : name) + "=" + value;
  try {
    RegistryText text;
    if (!text.Load(file_) || !text.KeyExists(id)) {
      throw RegistryError(Describe("write", name, path_) + "the key has been deleted");
    }
    std::vector<std::string>& lines = text.Lines();
    std::size_t index = text.FindValue(id, name);
    if (index != lines.size()) {
      // Replaces the whole line, so a "dword" or "expand_sz" value becomes plain text and the name
      // takes the caller's letter case.
      lines[index] = line;
    } else {
      std::size_t header = text.FindSection(id);
      if (header == lines.size()) {
        // The key exists only through a key below it; its own section starts at the end of the
        // file.
        lines.push_back(HeaderLine(path_));
      }
      header = text.FindSection(id);
      std::size_t end = text.SectionEnd(header);
      // After the key's last value: blank lines and comments before the next key go with it.
      while (end > header + 1 && !ParseValueLine(lines[end - 1])) --end;
      // With the key at 0, a value at 1, a blank line at 2 and the next key at 3, `end` goes back
      // from 3 to 2 and the new value lands before the blank line.
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end), line);
    }
    text.Save(file_);
  } catch (const FileError& error) {
    throw RegistryError(Describe("write", name, path_) + error.what());
  }
}

void CreateCurrentUserKeyForTests(const std::string& path) {
  const std::string file = RegistryFile();
  if (file.empty()) throw RegistryError("cannot create registry key '" + path + "': no HOME");
  try {
    RegistryText text;
    // The result is not needed: a missing file leaves no lines, and Save then creates it.
    text.Load(file);
    // Asks for the key's own line, not KeyExists, so a key known only through one below it still
    // gets a line. Parents need none, since KeyExists finds them through this one.
    if (text.FindSection(KeyId(path)) != text.Lines().size()) return;
    text.Lines().push_back(HeaderLine(path));
    CreateParentFolders(file);
    text.Save(file);
  } catch (const FileError& error) {
    throw RegistryError("cannot create registry key '" + path + "': " + error.what());
  }
}

void DeleteCurrentUserKeyForTests(const std::string& path) {
  const std::string file = RegistryFile();
  const std::string id = KeyId(path);
  try {
    RegistryText text;
    if (!text.Load(file)) return;
    std::vector<std::string> kept;
    bool dropping = false;
    for (const std::string& line : text.Lines()) {
      if (std::optional<std::string> header = HeaderKeyId(line)) {
        // Decided anew at each key line and kept for the lines after it, so sections of the key
        // and its sub-keys go wherever they stand in the file. Lines before the first key are
        // kept.
        dropping = IsAtOrBelow(*header, id);
      }
      if (!dropping) kept.push_back(line);
    }
    text.Lines() = std::move(kept);
    text.Save(file);
  } catch (const FileError& error) {
    throw RegistryError("cannot delete registry key '" + path + "': " + error.what());
  }
}

}  // namespace platform
