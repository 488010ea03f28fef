#include "tcsim/JsonTree.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/Utf8.h"

namespace tcsim {

const JsonValue* JsonValue::Find(std::string_view key) const {
  for (std::size_t i = Size(); i-- > 0;) {
    if (payload_.children[i].Key() == key) return &payload_.children[i];
  }
  return nullptr;
}

bool JsonValue::operator==(const JsonValue& other) const {
  if (kind_ != other.kind_ || Key() != other.Key() || Size() != other.Size()) return false;
  switch (kind_) {
    case Kind::kBool:
    case Kind::kSigned:
    case Kind::kUnsigned:
      return payload_.u == other.payload_.u;
    case Kind::kText:
      return Text() == other.Text();
    case Kind::kArray:
    case Kind::kObject:
      return std::equal(begin(), end(), other.begin());
    default:
      return true;
  }
}

// Builds the tree from either parser. The values of an open array or object wait in
// `pending_` and move, side by side, into the tree when it closes; so every container's
// children lie together. A text that the parser hands over only for the moment is copied
// into the tree's own blocks; one that lies in the document as it stands is pointed at.
class JsonTreeBuilder {
 public:
  explicit JsonTreeBuilder(JsonTree& tree, std::string_view text) : tree_(tree) {
    // At most one value per separator and per opening bracket, and one more: room for all of
    // them from the start spares copying the tree as it grows.
    const auto count = [&](char c) {
      return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
    };
    tree_.values_.reserve(1 + count(',') + count('[') + count('{'));
  }

  void Null() { Add(JsonValue::Kind::kNull); }
  void Bool(bool value) { Add(JsonValue::Kind::kBool).payload_.u = value ? 1 : 0; }
  void Signed(std::int64_t value) { Add(JsonValue::Kind::kSigned).payload_.i = value; }
  void Unsigned(std::uint64_t value) { Add(JsonValue::Kind::kUnsigned).payload_.u = value; }
  void Float() { Add(JsonValue::Kind::kFloat); }
  void Text(std::string_view text, bool lasting) {
    const std::string_view kept = lasting ? text : Own(text);
    JsonValue& value = Add(JsonValue::Kind::kText);
    value.payload_.text = kept.data();
    value.size_ = Size32(kept.size());
  }
  void Key(std::string_view key, bool lasting) { key_ = lasting ? key : Own(key); }
  void Open(JsonValue::Kind kind) {
    open_.push_back({pending_.size(), std::exchange(key_, {}), kind});
  }
  void Close() {
    const Frame open = open_.back();
    open_.pop_back();
    const std::size_t first = tree_.values_.size();
    tree_.values_.insert(tree_.values_.end(),
                         pending_.begin() + static_cast<std::ptrdiff_t>(open.firstPending),
                         pending_.end());
    const std::size_t size = pending_.size() - open.firstPending;
    pending_.resize(open.firstPending);
    key_ = open.key;
    JsonValue& value = Add(open.kind);
    value.size_ = Size32(size);
    value.payload_.first = first;
  }

  // Links every container to its children once no value moves any more.
  void Finish() {
    tree_.values_.push_back(pending_.back());
    JsonValue* base = tree_.values_.data();
    for (JsonValue& value : tree_.values_) {
      if (value.IsArray() || value.IsObject())
        value.payload_.children = base + value.payload_.first;
    }
  }

 private:
  struct Frame {
    std::size_t firstPending;
    std::string_view key;
    JsonValue::Kind kind;
  };

  static std::uint32_t Size32(std::size_t size) {
    if (size > std::numeric_limits<std::uint32_t>::max()) {
      throw std::length_error("a JSON text or container of over 4 GiB");
    }
    return static_cast<std::uint32_t>(size);
  }

  JsonValue& Add(JsonValue::Kind kind) {
    JsonValue& value = pending_.emplace_back();
    value.kind_ = kind;
    value.key_ = key_.data();
    value.keySize_ = Size32(key_.size());
    key_ = {};
    return value;
  }

  // A copy of the text that lives as long as the tree.
  std::string_view Own(std::string_view text) {
    constexpr std::size_t kBlock = 64 * 1024;
    if (text.empty()) return {};
    if (text.size() > kBlock / 4) {
      auto& own = tree_.texts_.emplace_back(std::make_unique_for_overwrite<char[]>(text.size()));
      std::memcpy(own.get(), text.data(), text.size());
      return {own.get(), text.size()};
    }
    if (blockLeft_ < text.size()) {
      block_ = tree_.texts_.emplace_back(std::make_unique_for_overwrite<char[]>(kBlock)).get();
      blockLeft_ = kBlock;
    }
    std::memcpy(block_, text.data(), text.size());
    std::string_view kept(block_, text.size());
    block_ += text.size();
    blockLeft_ -= text.size();
    return kept;
  }

  JsonTree& tree_;
  std::vector<JsonValue> pending_;
  std::vector<Frame> open_;
  std::string_view key_;
  char* block_ = nullptr;
  std::size_t blockLeft_ = 0;
};

namespace {

// nlohmann's SAX events, passed on; every text it hands over is its own, for the moment.
class SaxEvents {
 public:
  using Json = nlohmann::json;

  explicit SaxEvents(JsonTreeBuilder& builder) : builder_(builder) {}

  bool null() {
    builder_.Null();
    return true;
  }
  bool boolean(bool value) {
    builder_.Bool(value);
    return true;
  }
  bool number_integer(Json::number_integer_t value) {
    builder_.Signed(value);
    return true;
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    builder_.Unsigned(value);
    return true;
  }
  bool number_float(Json::number_float_t, const Json::string_t&) {
    builder_.Float();
    return true;
  }
  bool string(Json::string_t& value) {
    builder_.Text(value, false);
    return true;
  }
  bool binary(Json::binary_t&) {  // never in JSON text
    builder_.Null();
    return true;
  }
  bool key(Json::string_t& value) {
    builder_.Key(value, false);
    return true;
  }
  bool start_object(std::size_t) {
    builder_.Open(JsonValue::Kind::kObject);
    return true;
  }
  bool start_array(std::size_t) {
    builder_.Open(JsonValue::Kind::kArray);
    return true;
  }
  bool end_object() {
    builder_.Close();
    return true;
  }
  bool end_array() {
    builder_.Close();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = e.what();
    return false;
  }

  const std::string& Error() const { return error_; }

 private:
  JsonTreeBuilder& builder_;
  std::string error_;
};

// The bytes that a string holds as they stand: not the quote, the backslash, a control
// character or a byte of a multi-byte sequence.
constexpr auto kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

// A strict reader for the documents that repositories are made of. It never words an error:
// whatever it does not take, valid or not, goes to nlohmann's reader, which gives the message
// with its line and column. So all it takes must be valid JSON read as nlohmann reads it.
class QuickReader {
 public:
  QuickReader(std::string_view text, JsonTreeBuilder& builder)
      : at_(text.data()), end_(text.data() + text.size()), builder_(builder) {}

  bool Read() {
    std::vector<char> open;  // the closing bracket of each open container
    for (;;) {
      // A value is due.
      SkipSpace();
      if (at_ == end_) return false;
      const char c = *at_;
      if (c == '{' || c == '[') {
        ++at_;
        builder_.Open(c == '{' ? JsonValue::Kind::kObject : JsonValue::Kind::kArray);
        open.push_back(c == '{' ? '}' : ']');
        SkipSpace();
        if (at_ != end_ && *at_ == open.back()) {
          ++at_;
          open.pop_back();
          builder_.Close();
        } else {
          if (c == '{' && !Key()) return false;
          continue;
        }
      } else if (!Scalar()) {
        return false;
      }
      // A value has ended: a separator, a closing bracket or the end of the document is due.
      for (;;) {
        SkipSpace();
        if (open.empty()) return at_ == end_;
        if (at_ == end_) return false;
        if (*at_ == ',') {
          ++at_;
          if (open.back() == '}' && !Key()) return false;
          break;
        }
        if (*at_ != open.back()) return false;
        ++at_;
        open.pop_back();
        builder_.Close();
      }
    }
  }

 private:
  void SkipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool Key() {
    SkipSpace();
    std::string_view key;
    bool lasting;
    if (!String(key, lasting)) return false;
    builder_.Key(key, lasting);
    SkipSpace();
    if (at_ == end_ || *at_ != ':') return false;
    ++at_;
    return true;
  }

  bool Scalar() {
    switch (*at_) {
      case '"': {
        std::string_view text;
        bool lasting;
        if (!String(text, lasting)) return false;
        builder_.Text(text, lasting);
        return true;
      }
      case 't':
        return Word("true") && (builder_.Bool(true), true);
      case 'f':
        return Word("false") && (builder_.Bool(false), true);
      case 'n':
        return Word("null") && (builder_.Null(), true);
      default:
        return Integer();
    }
  }

  bool Word(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() ||
        std::memcmp(at_, word.data(), word.size()) != 0) {
      return false;
    }
    at_ += word.size();
    return true;
  }

  // An integer as nlohmann reads one: unsigned without a sign, signed with one. A fraction,
  // an exponent or a value out of range is left to nlohmann (it makes them floats).
  bool Integer() {
    const bool negative = *at_ == '-';
    if (negative) ++at_;
    if (at_ == end_ || *at_ < '0' || *at_ > '9') return false;
    std::uint64_t magnitude = 0;
    if (*at_ == '0') {
      ++at_;
    } else {
      for (; at_ != end_ && *at_ >= '0' && *at_ <= '9'; ++at_) {
        const auto digit = static_cast<std::uint64_t>(*at_ - '0');
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
      }
    }
    if (at_ != end_ && (*at_ == '.' || *at_ == 'e' || *at_ == 'E')) return false;
    if (!negative) {
      builder_.Unsigned(magnitude);
    } else if (magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      builder_.Signed(-static_cast<std::int64_t>(magnitude));
    } else if (magnitude ==
               static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) {
      builder_.Signed(std::numeric_limits<std::int64_t>::min());
    } else {
      return false;
    }
    return true;
  }

  // A string from its opening quote. Without escapes it is the document's own bytes
  // (`lasting`); with them it is decoded into a buffer that lasts until the next string.
  bool String(std::string_view& text, bool& lasting) {
    if (at_ == end_ || *at_ != '"') return false;
    const char* start = ++at_;
    const char* run = start;  // where the bytes not yet decoded begin
    bool escaped = false;
    decoded_.clear();
    while (at_ != end_) {
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        lasting = !escaped;
        if (lasting) {
          text = std::string_view(start, static_cast<std::size_t>(at_ - start));
        } else {
          decoded_.append(run, at_);
          text = decoded_;
        }
        ++at_;
        return true;
      }
      if (c == '\\') {
        decoded_.append(run, at_);
        if (!Escape()) return false;
        run = at_;
        escaped = true;
        continue;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        if (!Utf8Sequence()) return false;
        continue;
      }
      // The run of plain characters up to the next one that needs a look.
      do {
        ++at_;
      } while (at_ != end_ && kPlain[static_cast<unsigned char>(*at_)]);
    }
    return false;
  }

  // One well-formed UTF-8 sequence of two to four bytes (Unicode's table of them: no overlong
  // forms, no surrogates, nothing past U+10FFFF), as nlohmann demands.
  bool Utf8Sequence() {
    auto p = reinterpret_cast<const unsigned char*>(at_);
    if (platform::utf8::Decode(p, reinterpret_cast<const unsigned char*>(end_)) ==
        platform::utf8::kInvalid) {
      return false;
    }
    at_ = reinterpret_cast<const char*>(p);
    return true;
  }

  // One escape from its backslash, decoded onto `decoded_`.
  bool Escape() {
    ++at_;
    if (at_ == end_) return false;
    const char c = *at_++;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        decoded_ += c;
        return true;
      case 'b':
        decoded_ += '\b';
        return true;
      case 'f':
        decoded_ += '\f';
        return true;
      case 'n':
        decoded_ += '\n';
        return true;
      case 'r':
        decoded_ += '\r';
        return true;
      case 't':
        decoded_ += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    std::uint32_t code;
    if (!Hex4(code)) return false;
    if (code >= 0xDC00 && code <= 0xDFFF) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      std::uint32_t second;
      if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
      at_ += 2;
      if (!Hex4(second) || second < 0xDC00 || second > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (second - 0xDC00);
    }
    platform::utf8::Append(decoded_, code);
    return true;
  }

  bool Hex4(std::uint32_t& code) {
    if (end_ - at_ < 4) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = *at_++;
      std::uint32_t digit;
      if (c >= '0' && c <= '9')
        digit = static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        digit = static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        digit = static_cast<std::uint32_t>(c - 'A' + 10);
      else
        return false;
      code = code * 16 + digit;
    }
    return true;
  }

  const char* at_;
  const char* end_;
  JsonTreeBuilder& builder_;
  std::string decoded_;
};

}  // namespace

std::optional<JsonTree> JsonTree::ParseQuickly(std::string_view text) {
  JsonTree tree;
  JsonTreeBuilder builder(tree, text);
  if (!QuickReader(text, builder).Read()) return std::nullopt;
  builder.Finish();
  return tree;
}

std::optional<JsonTree> JsonTree::ParseThoroughly(std::string_view text, std::string& error) {
  JsonTree tree;
  JsonTreeBuilder builder(tree, text);
  SaxEvents events(builder);
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &events)) {
    error = events.Error();
    return std::nullopt;
  }
  builder.Finish();
  return tree;
}

std::optional<JsonTree> JsonTree::Parse(std::string_view text, std::string& error) {
  if (std::optional<JsonTree> tree = ParseQuickly(text)) return tree;
  return ParseThoroughly(text, error);
}

}  // namespace tcsim
