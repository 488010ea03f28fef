/*
 * Turns the JSON text of a repository into a Repository whose values are checked and whose entries
 * can be looked up by ID or name. ParseRepository parses the text into a tree, ReadRepository
 * walks it with one reader for each kind of entry, and Link runs last because parents, paths and
 * counts need the complete lists. A Place goes down with the values, so that a reader can throw a
 * BadValue saying where the fault is. ParseRepository turns that into the error text, so one bad
 * value rejects the whole repository. The lookups return pointers into the vectors, good only
 * while those stay unchanged.
 */
#include "tcsim/Repository.h"

#include <algorithm>
#include <limits>
#include <new>
#include <queue>
#include <stdexcept>
#include <unordered_set>

#include "tcsim/DosTime.h"
#include "tcsim/JsonTree.h"

namespace tcsim {

const Folder* Repository::FindFolder(std::uint32_t id) const {
  // The index holds positions, not pointers, so it stays right when the Repository is copied or
  // moved. Adding, removing or reordering folders after Link would make it stale.
  auto it = folderIndex.find(id);
  return it == folderIndex.end() ? nullptr : &folders[it->second];
}

// A binary search, which relies on ReadFile having sorted revisionsByName. Where the revisions
// were dropped after reading, the list is empty and every name gives nullptr.
const Revision* File::FindRevision(std::string_view name) const {
  auto it = std::lower_bound(
      revisionsByName.begin(), revisionsByName.end(), name,
      [](const auto& entry, std::string_view wanted) { return entry.first < wanted; });
  // lower_bound stops at the first name not less than the wanted one, which may be another: with
  // "A" and "C", a search for "B" stops at "C". Hence the test for equality.
  return it != revisionsByName.end() && it->first == name ? &revisions[it->second] : nullptr;
}

const File* Repository::FindFile(std::uint32_t id) const {
  auto it = fileIndex.find(id);
  return it == fileIndex.end() ? nullptr : &files[it->second];
}

namespace {

using Json = JsonValue;

// Where a value is, as in "files[2].revisions[0].time". Spelled out only for a value that
// does not fit: building the text for every value read cost more than reading it.
class Place {
 public:
  Place() = default;
  explicit Place(std::string_view name) : key_(name) {}
  // A child points to its parent and only views its key, so both must outlive it.
  // where.Key("also").Index(i) holds within one full expression; a place kept in a variable needs
  // its parent kept in one too.
  Place Key(std::string_view key) const { return Place(this, key, 0); }
  Place Index(std::size_t index) const { return Place(this, {}, index); }

  std::string Text() const {
    if (parent_ == nullptr) return std::string(key_);
    std::string text = parent_->Text();
    // Index() passes a view with null data, and that alone tells an index from a key.
    // Place("folders").Index(2).Key("id") reads "folders[2].id".
    if (key_.data() == nullptr) return text + "[" + std::to_string(index_) + "]";
    // Below the nameless top level there is no text yet, so no dot is put in front of the key.
    return text.empty() ? std::string(key_) : text + "." + std::string(key_);
  }

 private:
  Place(const Place* parent, std::string_view key, std::size_t index)
      : parent_(parent), key_(key), index_(index) {}

  const Place* parent_ = nullptr;
  std::string_view key_;  // no data: an index
  std::size_t index_ = 0;
};

// A value that does not fit, with its place.
struct BadValue : std::runtime_error {
  BadValue(const std::string& where, const std::string& problem)
      : std::runtime_error(where + ": " + problem) {}
  // The place is spelled out here, at the throw, because the Place objects are gone by the time
  // ParseRepository catches this.
  BadValue(const Place& where, const std::string& problem) : BadValue(where.Text(), problem) {}
};

const Json* Member(const Json& object, const char* key) { return object.Find(key); }

// Every whole number in the file's values comes through here. Both bounds are included, and a
// value that is no integer gets the same message as one out of range.
std::int64_t ReadInteger(const Json& value, const Place& where, std::int64_t min,
                         std::int64_t max) {
  // Worded only for a value out of range, like the place.
  auto outOfRange = [&] {
    return BadValue(
        where, "expected an integer from " + std::to_string(min) + " to " + std::to_string(max));
  };
  if (!value.IsInteger()) throw outOfRange();
  std::int64_t n;
  if (value.IsUnsigned()) {
    auto u = value.Unsigned();
    // Must come before the cast: 18446744073709551615 would turn into -1, which ReadInt32 would
    // then accept.
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      throw outOfRange();
    }
    n = static_cast<std::int64_t>(u);
  } else {
    n = value.Signed();
  }
  if (n < min || n > max) throw outOfRange();
  return n;
}

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kUInt32Max = std::numeric_limits<std::uint32_t>::max();

std::int32_t ReadInt32(const Json& value, const Place& where) {
  return static_cast<std::int32_t>(ReadInteger(value, where, kInt32Min, kInt32Max));
}
// An entry's own ID starts at 1, because a parent of 0 means that there is no folder above.
std::uint32_t ReadId(const Json& value, const Place& where) {
  return static_cast<std::uint32_t>(ReadInteger(value, where, 1, kUInt32Max));
}
// Like ReadId, but 0 is allowed. It also reads other values that need the full unsigned 32-bit
// range, such as ancestor, reportedId, reportedSize and reportedCrc.
std::uint32_t ReadParent(const Json& value, const Place& where) {
  return static_cast<std::uint32_t>(ReadInteger(value, where, 0, kUInt32Max));
}

// Returns a view, good for reading on the spot. ReadText makes the copy that is kept in the
// Repository, which outlives the tree.
std::string_view TextOf(const Json& value, const Place& where) {
  if (!value.IsText()) throw BadValue(where, "expected a text");
  return value.Text();
}

std::string ReadText(const Json& value, const Place& where) {
  return std::string(TextOf(value, where));
}

bool ReadBool(const Json& value, const Place& where) {
  if (!value.IsBool()) throw BadValue(where, "expected true or false");
  return value.Bool();
}

const Json& ExpectObject(const Json& value, const Place& where) {
  if (!value.IsObject()) throw BadValue(where, "expected an object");
  return value;
}
const Json& ExpectArray(const Json& value, const Place& where) {
  if (!value.IsArray()) throw BadValue(where, "expected an array");
  return value;
}

// Optional members: the reader runs only when the key is present.
template <typename T, typename Read>
void Optional(const Json& object, const Place& where, const char* key, T& out, Read read) {
  // An absent key leaves `out` at the default that its struct gave it. A null counts as present
  // and goes to the reader, and those for numbers, texts and booleans refuse it.
  if (const Json* value = Member(object, key)) out = read(*value, where.Key(key));
}

std::uint32_t RequiredId(const Json& object, const Place& where) {
  const Json* value = Member(object, "id");
  if (!value) throw BadValue(where.Key("id"), "missing");
  return ReadId(*value, where.Key("id"));
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Collects six bits for each symbol and writes a byte whenever eight are there. "TWE=" has the
// values 19, 22 and 4: after the second, 12 bits are held and 77 ('M') goes out; after the third,
// 10 are held and 97 ('a') goes out. The last two bits are dropped.
std::string DecodeBase64(const std::string& text, const Place& where) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  std::size_t padding = 0;
  std::size_t symbols = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      ++padding;
      ++symbols;
      continue;
    }
    int v = Base64Value(c);
    // Once a '=' has been seen, only more '=' and white space may follow.
    if (v < 0 || padding > 0) throw BadValue(where, "invalid base64");
    ++symbols;
    // Old bits may run off the top: at most 6 are still pending when 6 new ones come in, so only
    // the lowest 12 matter.
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  // Padding may be left out, so "TWE" passes, but where it is given it must complete a group of
  // four: "TQ=" is refused. One symbol left over is refused as well, since its 6 bits make no
  // byte.
  if (padding > 2 || (padding > 0 && symbols % 4 != 0) || symbols % 4 == 1) {
    throw BadValue(where, "invalid base64");
  }
  return out;
}

// At most one of the three keys may be given; with none, the content is inline and empty. For a
// file only the relative path is noted here, and the file itself is not looked at.
Content ReadContent(const Json& object, const Place& where) {
  Content content;
  int given = 0;
  if (const Json* text = Member(object, "text")) {
    content.bytes = ReadText(*text, where.Key("text"));
    ++given;
  }
  if (const Json* base64 = Member(object, "base64")) {
    content.bytes = DecodeBase64(ReadText(*base64, where.Key("base64")), where.Key("base64"));
    ++given;
  }
  if (const Json* file = Member(object, "content")) {
    content.relativePath = ReadText(*file, where.Key("content"));
    if (content.relativePath.empty()) throw BadValue(where.Key("content"), "empty path");
    content.fromFile = true;
    ++given;
  }
  if (given > 1) throw BadValue(where, "more than one of text, base64 and content");
  return content;
}

// dosTime wins: when it is given, `time` is not even checked. With neither, the time is 0.
std::int32_t ReadTime(const Json& object, const Place& where) {
  if (const Json* dos = Member(object, "dosTime")) return ReadInt32(*dos, where.Key("dosTime"));
  if (const Json* time = Member(object, "time")) {
    std::optional<std::int32_t> packed = PackDosTime(TextOf(*time, where.Key("time")));
    if (!packed) {
      throw BadValue(where.Key("time"),
                     "expected a time \"YYYY-MM-DDTHH:MM:SS\" from 1980 to 2107");
    }
    return *packed;
  }
  return 0;
}

Folder ReadFolder(const Json& json, const Place& where) {
  ExpectObject(json, where);
  Folder f;
  f.id = RequiredId(json, where);
  // Without a parent the folder keeps 0 and stands directly below the project.
  Optional(json, where, "parent", f.parent, ReadParent);
  Optional(json, where, "name", f.name, ReadText);
  Optional(json, where, "local", f.local, ReadText);
  // A path that is absent or empty is built by Link from the folder names.
  if (const Json* path = Member(json, "path")) f.path = ReadText(*path, where.Key("path"));
  return f;
}

AlsoFile ReadAlso(const Json& json, const Place& where) {
  ExpectObject(json, where);
  AlsoFile also;
  const Json* name = Member(json, "name");
  if (!name) throw BadValue(where.Key("name"), "missing");
  also.name = ReadText(*name, where.Key("name"));
  also.content = ReadContent(json, where);
  return also;
}

Revision ReadRevision(const Json& json, const Place& where) {
  ExpectObject(json, where);
  Revision r;
  r.id = RequiredId(json, where);
  Optional(json, where, "name", r.name, ReadText);
  Optional(json, where, "author", r.author, ReadText);
  Optional(json, where, "comments", r.comments, ReadText);
  Optional(json, where, "lockedBy", r.lockedBy, ReadText);
  r.dosTime = ReadTime(json, where);
  r.content = ReadContent(json, where);
  if (const Json* also = Member(json, "also")) {
    const Json& list = ExpectArray(*also, where.Key("also"));
    for (std::size_t i = 0; i < list.Size(); ++i) {
      r.also.push_back(ReadAlso(list[i], where.Key("also").Index(i)));
    }
  }
  Optional(json, where, "verCount", r.verCount, ReadInt32);
  Optional(json, where, "promoCount", r.promoCount, ReadInt32);
  Optional(json, where, "checkOutError", r.checkOutError, ReadInt32);
  // Set before the optional read, so that a revision reports its own ID unless the file says
  // otherwise. The file may say 0 here, which `id` itself may not be.
  r.reportedId = r.id;
  Optional(json, where, "reportedId", r.reportedId, ReadParent);
  if (Member(json, "writtenAs") != nullptr) {
    // The optional is filled first because Optional needs a string to write into. A given "" thus
    // stays distinct from an absent key: it means that no file is written.
    r.writtenAs.emplace();
    Optional(json, where, "writtenAs", *r.writtenAs, ReadText);
  }
  // The same steps for both members, through pointers to them. A given 0 is kept as a reported
  // value and is not taken as absent.
  for (auto [key, value] :
       {std::pair{"reportedSize", &r.reportedSize}, std::pair{"reportedCrc", &r.reportedCrc}}) {
    if (Member(json, key) != nullptr) {
      value->emplace();
      Optional(json, where, key, **value, ReadParent);
    }
  }
  return r;
}

File ReadFile(const Json& json, const Place& where) {
  ExpectObject(json, where);
  File f;
  f.id = RequiredId(json, where);
  Optional(json, where, "parent", f.parent, ReadParent);
  Optional(json, where, "name", f.name, ReadText);
  Optional(json, where, "local", f.local, ReadText);
  Optional(json, where, "lockedBy", f.lockedBy, ReadText);
  Optional(json, where, "ancestor", f.ancestor, ReadParent);
  Optional(json, where, "status", f.status, ReadInt32);
  Optional(json, where, "virtual", f.isVirtual, ReadBool);
  Optional(json, where, "frozen", f.frozen, ReadBool);
  Optional(json, where, "readOnly", f.readOnly, ReadBool);
  if (const Json* revisions = Member(json, "revisions")) {
    const Place listPlace = where.Key("revisions");
    const Json& list = ExpectArray(*revisions, listPlace);
    f.revisions.reserve(list.Size());
    for (std::size_t i = 0; i < list.Size(); ++i) {
      f.revisions.push_back(ReadRevision(list[i], listPlace.Index(i)));
    }
    f.revisionsByName.reserve(f.revisions.size());
    for (std::size_t i = 0; i < f.revisions.size(); ++i) {
      // The name is copied and the position kept beside it, so sorting this list leaves the
      // revisions in the file's order.
      f.revisionsByName.emplace_back(f.revisions[i].name, static_cast<std::uint32_t>(i));
    }
    // Sorted by name, then position: of the names given twice, the one whose second use comes
    // first in the file is named.
    std::sort(f.revisionsByName.begin(), f.revisionsByName.end());
    std::optional<std::uint32_t> second;
    for (std::size_t i = 1; i < f.revisionsByName.size(); ++i) {
      const auto& [name, at] = f.revisionsByName[i];
      // For revisions named A, B, B, A the sorted list is (A,0) (A,3) (B,1) (B,2). The repeats are
      // at 3 and 2, so position 2 is reported. Revisions without a name share the empty one, so
      // two of them count as a repeat.
      if (name == f.revisionsByName[i - 1].first && (!second || at < *second)) second = at;
    }
    if (second) {
      throw BadValue(listPlace.Index(*second).Key("name"),
                     "a second revision named \"" + f.revisions[*second].name + "\"");
    }
  }
  return f;
}

Label ReadLabel(const Json& json, const Place& where) {
  ExpectObject(json, where);
  Label l;
  l.id = RequiredId(json, where);
  Optional(json, where, "name", l.name, ReadText);
  Optional(json, where, "comments", l.comments, ReadText);
  l.dosTime = ReadTime(json, where);
  Optional(json, where, "type", l.type, ReadInt32);
  return l;
}

// A null in the file is the answer "cancelled". An object must have an ID, which is not checked
// against the folders; its text stays unset when absent, so that Browse falls back on the folder's
// name.
std::optional<BrowseAnswer> ReadBrowse(const Json& json, const Place& where) {
  BrowseAnswer answer;
  if (json.IsNull()) {
    answer.cancel = true;
    return answer;
  }
  ExpectObject(json, where);
  answer.id = RequiredId(json, where);
  if (const Json* text = Member(json, "text")) answer.text = ReadText(*text, where.Key("text"));
  return answer;
}

// A decimal key of `errors` or `errorTexts`.
std::int64_t ReadKey(std::string_view key, const Place& where, std::int64_t min, std::int64_t max) {
  std::size_t i = 0;
  bool negative = !key.empty() && key[0] == '-';
  if (negative) i = 1;
  // Catches both an empty key and a lone "-". The limit of ten digits keeps n within 64 bits, so
  // the range test at the end is exact: "-2147483648" passes as a 32-bit code and "2147483648"
  // does not.
  if (i == key.size() || key.size() - i > 10) throw BadValue(where, "expected a decimal key");
  std::int64_t n = 0;
  for (; i < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9') throw BadValue(where, "expected a decimal key");
    n = n * 10 + (key[i] - '0');
  }
  if (negative) n = -n;
  if (n < min || n > max) throw BadValue(where, "key out of range");
  return n;
}

// Key 0 is accepted, although no folder or file has that ID. The IDs are not checked against the
// entries.
std::map<std::uint32_t, std::int32_t> ReadCodesById(const Json& json, const Place& where) {
  ExpectObject(json, where);
  std::map<std::uint32_t, std::int32_t> codes;
  for (const Json& member : json) {
    if (json.Find(member.Key()) != &member) continue;  // a later one of that name holds
    const Place at = where.Key(member.Key());
    auto id = static_cast<std::uint32_t>(ReadKey(member.Key(), at, 0, kUInt32Max));
    // "7" and "07" are different keys but the same ID; the later one overwrites the earlier.
    codes[id] = ReadInt32(member, at);
  }
  return codes;
}

InjectedErrors ReadErrors(const Json& json, const Place& where) {
  ExpectObject(json, where);
  InjectedErrors e;
  // A given 0 is stored as a code and not as absent. What it means is up to the entry point:
  // TCVcsInitialize goes on, while TCVcsCurrentUserName returns it at once.
  auto code = [](const Json& v, const Place& at) { return std::optional(ReadInt32(v, at)); };
  Optional(json, where, "initialize", e.initialize, code);
  Optional(json, where, "currentUserName", e.currentUserName, code);
  Optional(json, where, "currentConnection", e.currentConnection, code);
  Optional(json, where, "enumLabels", e.enumLabels, code);
  Optional(json, where, "enumFolders", e.enumFolders, ReadCodesById);
  Optional(json, where, "enumFiles", e.enumFiles, ReadCodesById);
  Optional(json, where, "enumRevisions", e.enumRevisions, ReadCodesById);
  return e;
}

// The keys are result codes, so negative ones are allowed, unlike in ReadCodesById.
std::map<std::int32_t, std::string> ReadErrorTexts(const Json& json, const Place& where) {
  ExpectObject(json, where);
  std::map<std::int32_t, std::string> texts;
  for (const Json& member : json) {
    if (json.Find(member.Key()) != &member) continue;  // a later one of that name holds
    const Place at = where.Key(member.Key());
    auto code = static_cast<std::int32_t>(ReadKey(member.Key(), at, kInt32Min, kInt32Max));
    texts[code] = ReadText(member, at);
  }
  return texts;
}

// Long enough for any test or benchmark; a negative wait would mean nothing.
constexpr std::int64_t kLatencyMaxMs = 3600000;

std::int32_t ReadMilliseconds(const Json& value, const Place& where) {
  return static_cast<std::int32_t>(ReadInteger(value, where, 0, kLatencyMaxMs));
}

Latency ReadLatency(const Json& json, const Place& where) {
  ExpectObject(json, where);
  Latency latency;
  Optional(json, where, "checkOut", latency.checkOut, ReadMilliseconds);
  Optional(json, where, "enum", latency.enumeration, ReadMilliseconds);
  return latency;
}

// Each place is a lock file: more than this many would be a mistake, not a server's licences.
constexpr std::int64_t kMaxSessionsLimit = 1024;

// An absent key leaves maxSessions unset, which means no limit. A 0 is refused and does not serve
// as another way to say that.
std::optional<std::int32_t> ReadMaxSessions(const Json& value, const Place& where) {
  return static_cast<std::int32_t>(ReadInteger(value, where, 1, kMaxSessionsLimit));
}

// Indexes folders and files, checks that every parent exists and that folders form a tree,
// and fills in the defaults that depend on other entries: paths and counts.
void Link(Repository& repo) {
  // All folders are indexed before any parent is looked up, because a folder may stand in the file
  // before its parent. For an ID already there, emplace changes nothing and returns false.
  for (std::size_t i = 0; i < repo.folders.size(); ++i) {
    if (!repo.folderIndex.emplace(repo.folders[i].id, i).second) {
      throw BadValue(Place("folders").Index(i).Key("id"),
                     "a second folder with ID " + std::to_string(repo.folders[i].id));
    }
  }
  for (std::size_t i = 0; i < repo.files.size(); ++i) {
    if (!repo.fileIndex.emplace(repo.files[i].id, i).second) {
      throw BadValue(Place("files").Index(i).Key("id"),
                     "a second file with ID " + std::to_string(repo.files[i].id));
    }
  }
  for (std::size_t i = 0; i < repo.folders.size(); ++i) {
    Folder& f = repo.folders[i];
    const Place list("folders");
    const Place at = list.Index(i);
    // Walk up to the project; more steps than folders means a cycle.
    std::vector<const Folder*> chain{&f};
    std::uint32_t parent = f.parent;
    while (parent != 0) {
      const Folder* p = repo.FindFolder(parent);
      if (!p) throw BadValue(at.Key("parent"), "no folder with ID " + std::to_string(parent));
      // Without a cycle the chain holds each folder at most once. With two folders that are each
      // other's parent it grows to three entries, and the next step throws; without this test the
      // walk would never end.
      if (chain.size() > repo.folders.size())
        throw BadValue(at.Key("parent"), "folders form a cycle");
      chain.push_back(p);
      parent = p->parent;
    }
    // The walk has shown that the parent exists, so operator[] finds it and adds no entry. Only
    // direct children are counted.
    if (f.parent != 0) repo.folders[repo.folderIndex[f.parent]].folderCount++;
    if (f.path.empty()) {
      std::string path = "$";
      // The chain runs from the folder upwards, so it is read backwards: Lib inside Src becomes
      // "$/Src/Lib". It is built from names alone, so a path given for Src has no effect on Lib's.
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += "/" + (*it)->name;
      f.path = path;
    }
  }
  for (std::size_t i = 0; i < repo.files.size(); ++i) {
    // A file needs a real folder: a parent of 0, also the default, is never in the index and is
    // refused here.
    auto it = repo.folderIndex.find(repo.files[i].parent);
    if (it == repo.folderIndex.end()) {
      throw BadValue(Place("files").Index(i).Key("parent"),
                     "no folder with ID " + std::to_string(repo.files[i].parent));
    }
    repo.folders[it->second].fileCount++;
  }
}

Repository ReadRepository(const Json& json, Keep keep) {
  ExpectObject(json, Place("top level"));
  Repository repo;
  const Place top;
  Optional(json, top, "connection", repo.connection, ReadText);
  Optional(json, top, "user", repo.user, ReadText);
  // Each list: its entries read in order, each at its index.
  auto readList = [&](const char* key, auto& into, auto read) {
    const Json* value = Member(json, key);
    if (value == nullptr) return;
    const Place listPlace = top.Key(key);
    const Json& list = ExpectArray(*value, listPlace);
    // A list that is given replaces the default: "views": [] leaves no view at all, while an
    // absent key keeps "Default".
    into.clear();
    into.reserve(list.Size());
    for (std::size_t i = 0; i < list.Size(); ++i) into.push_back(read(list[i], listPlace.Index(i)));
  };
  readList("views", repo.views, ReadText);
  Optional(json, top, "activeView", repo.activeView, ReadInt32);
  readList("folders", repo.folders, ReadFolder);
  std::unordered_set<std::string> named;
  auto note = [&](const Content& content) {
    // insert reports whether the path is new, so a path that many revisions name is listed once,
    // at its first use. Paths are compared as plain text: "a.bin" and "./a.bin" are two entries.
    if (content.fromFile && named.insert(content.relativePath).second) {
      repo.contentFiles.push_back(content.relativePath);
    }
  };
  readList("files", repo.files, [&](const Json& value, const Place& where) {
    File file = ReadFile(value, where);
    // Noted before the revisions may be dropped, so contentFiles is complete whatever `keep` says.
    for (const Revision& revision : file.revisions) {
      note(revision.content);
      for (const AlsoFile& also : revision.also) note(also.content);
    }
    // Dropped file by file, so that one file's revisions are held at a time.
    if (keep == Keep::kAllButRevisions) {
      file.revisions = {};
      file.revisionsByName = {};
    }
    return file;
  });
  readList("labels", repo.labels, ReadLabel);
  if (const Json* browse = Member(json, "browse")) {
    repo.browse = ReadBrowse(*browse, top.Key("browse"));
  }
  Optional(json, top, "errors", repo.errors, ReadErrors);
  Optional(json, top, "errorTexts", repo.errorTexts, ReadErrorTexts);
  Optional(json, top, "latencyMs", repo.latencyMs, ReadLatency);
  Optional(json, top, "maxSessions", repo.maxSessions, ReadMaxSessions);
  // Needs both lists complete and in their final order, since it stores positions in them.
  Link(repo);
  return repo;
}

// nlohmann's message reads "[json.exception.parse_error.101] parse error at line 3, column 7:
// syntax error ..."; keep the part from the line on.
std::string SyntaxMessage(const std::string& what) {
  std::size_t at = what.find("line ");
  // A message without "line " is passed on whole.
  return at == std::string::npos ? what : what.substr(at);
}

}  // namespace

// A fault in the text itself comes back from the parser as nullopt, while a value that does not
// fit arrives as an exception. Both end as nullopt with `error` set.
std::optional<Repository> ParseRepository(std::string_view json, std::string& error,
                                          Keep keep) noexcept {
  try {
    std::optional<JsonTree> parsed = JsonTree::Parse(json, error);
    if (!parsed) {
      error = SyntaxMessage(error);
      return std::nullopt;
    }
    // The tree lives until the end of the try block, longer than the views that the readers take
    // from it.
    return ReadRepository(parsed->Root(), keep);
  } catch (const BadValue& e) {
    // Reads like "files[2].id: missing".
    error = e.what();
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, which would otherwise take it and give the
    // library's own wording.
    error = "out of memory";
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "unreadable";
  }
  return std::nullopt;
}

}  // namespace tcsim
