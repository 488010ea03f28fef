// A parsed JSON document held compactly: every value in one array, every text in a few large
// blocks. Reading a repository of many thousand revisions into a tree of maps cost more than
// the conversion that used it.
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

  bool Bool() const { return number_.u != 0; }
  std::int64_t Signed() const { return number_.i; }
  std::uint64_t Unsigned() const { return number_.u; }
  std::string_view Text() const { return text_; }

  // The elements of an array or the members of an object, in document order.
  std::size_t Size() const { return size_; }
  const JsonValue& operator[](std::size_t index) const { return children_[index]; }
  const JsonValue* begin() const { return children_; }
  const JsonValue* end() const { return children_ + size_; }
  // A member's name.
  std::string_view Key() const { return key_; }
  // The member of that name; of several, the last, as a map-building reader keeps it.
  const JsonValue* Find(std::string_view key) const;

 private:
  friend class JsonTreeBuilder;

  Kind kind_ = Kind::kNull;
  std::uint32_t size_ = 0;
  union {
    std::int64_t i;
    std::uint64_t u;
  } number_{};  // a float's value is not kept: nothing reads one
  std::string_view text_;
  std::string_view key_;
  std::size_t first_ = 0;  // index of the first child while the tree is built
  const JsonValue* children_ = nullptr;
};

class JsonTree {
 public:
  // The document, or nullopt with the parser's message in `error` ("[json.exception...] parse
  // error at line 3, column 7: ...").
  static std::optional<JsonTree> Parse(std::string_view text, std::string& error);

  const JsonValue& Root() const { return values_.back(); }

 private:
  friend class JsonTreeBuilder;

  std::vector<JsonValue> values_;
  std::vector<std::unique_ptr<char[]>> texts_;
};

}  // namespace tcsim
