// A parsed JSON document held compactly: every value in one array of small records, texts
// pointing into the document where they need no decoding. Reading a repository of many
// thousand revisions into a tree of maps cost more than the conversion that used it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tcsim {

class JsonValue {
 public:
  enum class Kind : std::uint8_t {
    kNull,
    kBool,
    kSigned,
    kUnsigned,
    kFloat,
    kText,
    kArray,
    kObject
  };

  bool IsNull() const { return kind_ == Kind::kNull; }
  bool IsBool() const { return kind_ == Kind::kBool; }
  bool IsInteger() const { return kind_ == Kind::kSigned || kind_ == Kind::kUnsigned; }
  bool IsUnsigned() const { return kind_ == Kind::kUnsigned; }
  bool IsText() const { return kind_ == Kind::kText; }
  bool IsArray() const { return kind_ == Kind::kArray; }
  bool IsObject() const { return kind_ == Kind::kObject; }

  bool Bool() const { return payload_.u != 0; }
  std::int64_t Signed() const { return payload_.i; }
  std::uint64_t Unsigned() const { return payload_.u; }
  std::string_view Text() const { return IsText() ? std::string_view(payload_.text, size_) : ""; }

  // The elements of an array or the members of an object, in document order.
  std::size_t Size() const { return IsArray() || IsObject() ? size_ : 0; }
  const JsonValue& operator[](std::size_t index) const { return payload_.children[index]; }
  const JsonValue* begin() const { return Size() == 0 ? nullptr : payload_.children; }
  const JsonValue* end() const { return begin() + Size(); }
  // A member's name.
  std::string_view Key() const { return {key_, keySize_}; }
  // The member of that name; of several, the last, as a map-building reader keeps it.
  const JsonValue* Find(std::string_view key) const;
  // The same value: kind, key, text or number, and children alike (floats all match, as
  // their values are not kept).
  bool operator==(const JsonValue& other) const;

 private:
  friend class JsonTreeBuilder;

  // 32 bytes: a repository holds a value for nearly every comma of its file.
  const char* key_ = nullptr;
  std::uint32_t keySize_ = 0;
  std::uint32_t size_ = 0;  // a text's length, or the number of children
  union {
    std::int64_t i;
    std::uint64_t u;  // also a Boolean
    const char* text;
    std::size_t first;  // index of the first child while the tree is built
    const JsonValue* children;
  } payload_{};  // a float's value is not kept: nothing reads one
  Kind kind_ = Kind::kNull;
};

class JsonTree {
 public:
  // The document, or nullopt with the parser's message in `error` ("[json.exception...] parse
  // error at line 3, column 7: ..."). The tree may point into `text`: keep it while the tree
  // is read.
  static std::optional<JsonTree> Parse(std::string_view text, std::string& error);

  // The two ways Parse goes, open for the tests that hold them to one another. The quick one
  // reads plain documents (integers, valid UTF-8) and returns nullopt on anything else, valid
  // or not; the thorough one reads every document and words every error.
  static std::optional<JsonTree> ParseQuickly(std::string_view text);
  static std::optional<JsonTree> ParseThoroughly(std::string_view text, std::string& error);

  const JsonValue& Root() const { return values_.back(); }

 private:
  friend class JsonTreeBuilder;

  std::vector<JsonValue> values_;
  std::vector<std::unique_ptr<char[]>> texts_;
};

}  // namespace tcsim
