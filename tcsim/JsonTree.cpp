#include "tcsim/JsonTree.h"

#include <cstring>
#include <utility>

#include <nlohmann/json.hpp>

namespace tcsim {

const JsonValue* JsonValue::Find(std::string_view key) const {
  for (std::size_t i = size_; i-- > 0;) {
    if (children_[i].key_ == key) return &children_[i];
  }
  return nullptr;
}

// Takes the parser's events. The values of an open array or object wait in `pending_` and
// move, side by side, into the tree when it closes; so every container's children lie together.
class JsonTreeBuilder {
 public:
  using Json = nlohmann::json;

  explicit JsonTreeBuilder(JsonTree& tree) : tree_(tree) {}

  bool null() {
    Add(JsonValue::Kind::kNull);
    return true;
  }
  bool boolean(bool value) {
    Add(JsonValue::Kind::kBool).number_.u = value ? 1 : 0;
    return true;
  }
  bool number_integer(Json::number_integer_t value) {
    Add(JsonValue::Kind::kSigned).number_.i = value;
    return true;
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    Add(JsonValue::Kind::kUnsigned).number_.u = value;
    return true;
  }
  bool number_float(Json::number_float_t, const Json::string_t&) {
    Add(JsonValue::Kind::kFloat);
    return true;
  }
  bool string(Json::string_t& value) {
    Add(JsonValue::Kind::kText).text_ = Keep(value);
    return true;
  }
  bool binary(Json::binary_t&) {  // never in JSON text
    Add(JsonValue::Kind::kNull);
    return true;
  }
  bool key(Json::string_t& value) {
    key_ = Keep(value);
    return true;
  }
  bool start_object(std::size_t) { return Open(JsonValue::Kind::kObject); }
  bool start_array(std::size_t) { return Open(JsonValue::Kind::kArray); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = e.what();
    return false;
  }

  // Links every container to its children once no value moves any more.
  void Finish() {
    tree_.values_.push_back(pending_.back());
    JsonValue* base = tree_.values_.data();
    for (JsonValue& value : tree_.values_) value.children_ = base + value.first_;
  }
  const std::string& Error() const { return error_; }

 private:
  struct Frame {
    std::size_t firstPending;
    std::string_view key;
    JsonValue::Kind kind;
  };

  JsonValue& Add(JsonValue::Kind kind) {
    JsonValue& value = pending_.emplace_back();
    value.kind_ = kind;
    value.key_ = std::exchange(key_, {});
    return value;
  }
  bool Open(JsonValue::Kind kind) {
    open_.push_back({pending_.size(), std::exchange(key_, {}), kind});
    return true;
  }
  bool Close() {
    const Frame open = open_.back();
    open_.pop_back();
    const std::size_t first = tree_.values_.size();
    tree_.values_.insert(tree_.values_.end(),
                         pending_.begin() + static_cast<std::ptrdiff_t>(open.firstPending),
                         pending_.end());
    const auto size = static_cast<std::uint32_t>(pending_.size() - open.firstPending);
    pending_.resize(open.firstPending);
    key_ = open.key;
    JsonValue& value = Add(open.kind);
    value.size_ = size;
    value.first_ = first;
    return true;
  }

  // A copy of the text that lives as long as the tree.
  std::string_view Keep(const std::string& text) {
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
  std::string error_;
};

std::optional<JsonTree> JsonTree::Parse(std::string_view text, std::string& error) {
  JsonTree tree;
  // At most one value per separator and per opening bracket, and one more: room for all of
  // them from the start spares copying the tree as it grows.
  std::size_t most = 1;
  for (char c : text) most += c == ',' || c == '[' || c == '{';
  tree.values_.reserve(most);
  JsonTreeBuilder builder(tree);
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder)) {
    error = builder.Error();
    return std::nullopt;
  }
  builder.Finish();
  return tree;
}

}  // namespace tcsim
