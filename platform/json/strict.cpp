// The strict reader is a SAX handler that builds the value itself, so that it
// can refuse a repeated key the moment it is read and bound the nesting.

#include "platform/json/strict.h"

#include <charconv>
#include <iterator>
#include <limits>
#include <unordered_set>

namespace platform::json {
namespace {

constexpr std::size_t kMaxDepth = 128;

// Walks the text for the parser and keeps count of the bytes it has read, so
// that errors found by the handler can say where they are.
struct CountingIterator {
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  const char* p = nullptr;
  const char* begin = nullptr;
  std::size_t* consumed = nullptr;

  reference operator*() const { return *p; }
  CountingIterator& operator++() {
    ++p;
    if (consumed) *consumed = static_cast<std::size_t>(p - begin);
    return *this;
  }
  CountingIterator operator++(int) {
    auto copy = *this;
    ++*this;
    return copy;
  }
  bool operator==(const CountingIterator& other) const { return p == other.p; }
  bool operator!=(const CountingIterator& other) const { return p != other.p; }
};

// "line L column C" of the byte before `offset`, counted as people read it.
std::string where(std::string_view text, std::size_t offset) {
  if (offset > text.size()) offset = text.size();
  std::size_t line = 1, column = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  return "at line " + std::to_string(line) + " column " + std::to_string(column);
}

class Builder : public nlohmann::json_sax<Value> {
 public:
  Builder(const std::size_t* consumed, bool keep_repeated_keys)
      : consumed_(consumed), keep_repeated_keys_(keep_repeated_keys) {}

  bool null() override { return put(Value(nullptr)); }
  bool boolean(bool v) override { return put(Value(v)); }
  bool number_integer(number_integer_t v) override {
    // Non-negative integers arrive unsigned; a signed zero was written "-0",
    // which is kept as the float it denotes so that no reader takes it as 0.
    return v == 0 ? put(Value(-0.0)) : put(Value(v));
  }
  bool number_unsigned(number_unsigned_t v) override { return put(Value(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Value(v)); }
  bool string(string_t& v) override { return put(Value(std::move(v))); }
  bool binary(binary_t&) override { return fail("binary values are not JSON"); }

  bool start_object(std::size_t) override {
    if (!open(Value::object())) return false;
    keys_.emplace_back();
    return true;
  }
  bool key(string_t& k) override {
    if (!keep_repeated_keys_ && !keys_.back().insert(k).second) {
      return fail("duplicate field `" + k + "`");
    }
    pending_key_ = std::move(k);
    return true;
  }
  bool end_object() override {
    keys_.pop_back();
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override { return open(Value::array()); }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }

  bool parse_error(std::size_t position, const std::string& /*last_token*/,
                   const nlohmann::detail::exception& ex) override {
    syntax_error_ = true;
    syntax_position_ = position;
    syntax_text_ = ex.what();
    return false;
  }

  Value take() { return std::move(root_); }

  // The message for a failed parse of `text`.
  std::string error_text(std::string_view text) const {
    if (!syntax_error_) return message_ + " " + where(text, message_at_);
    // The parser's own message reads "[json.exception.parse_error.101] parse
    // error at line 1, column 2: syntax error while parsing value - …".
    if (syntax_text_.find("unexpected end of input") != std::string::npos) {
      return "EOF while parsing a value " + where(text, text.size());
    }
    if (syntax_text_.find("expected end of input") != std::string::npos) {
      return "trailing characters " + where(text, syntax_position_);
    }
    std::string detail = syntax_text_;
    if (auto colon = detail.find(": "); colon != std::string::npos) detail.erase(0, colon + 2);
    // "last read" echoes input bytes, which may not be UTF-8; an error text
    // must stay sendable as JSON.
    if (auto last = detail.find("; last read: "); last != std::string::npos) {
      auto next = detail.find("; expected", last + 1);
      detail.erase(last, next == std::string::npos ? std::string::npos : next - last);
    }
    return detail + " " + where(text, syntax_position_);
  }

 private:
  bool fail(std::string message) {
    message_ = std::move(message);
    message_at_ = consumed_ ? *consumed_ : 0;
    return false;
  }

  // Places a finished value into its parent (or as the root).
  Value* place(Value&& v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Value& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    // Keys are new here, or kept repeated on request: append without the
    // map's linear search, which would also fold a repeat into the first.
    auto& members = parent.get_ref<Value::object_t&>();
    members.emplace_back(std::move(pending_key_), std::move(v));
    return &members.back().second;
  }
  bool put(Value&& v) {
    place(std::move(v));
    return true;
  }
  bool open(Value&& container) {
    if (stack_.size() >= kMaxDepth) return fail("recursion limit exceeded");
    stack_.push_back(place(std::move(container)));
    return true;
  }

  const std::size_t* consumed_;
  bool keep_repeated_keys_;
  Value root_;
  std::vector<Value*> stack_;
  std::vector<std::unordered_set<std::string>> keys_;
  std::string pending_key_;
  std::string message_;
  std::size_t message_at_ = 0;
  bool syntax_error_ = false;
  std::size_t syntax_position_ = 0;
  std::string syntax_text_;
};

std::string format_double(double d) {
  // Shortest text that reads back as the same number; always looks like a float.
  char buf[64];
  auto end = std::to_chars(buf, buf + sizeof buf, d).ptr;
  std::string out(buf, end);
  if (out.find_first_of(".eEn") == std::string::npos) out += ".0";
  return out;
}

}  // namespace

Result<Value> parse(std::string_view text, ParseOptions options) {
  // A byte-order mark is not JSON; the parser would skip it silently.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
    return make_error("expected value at line 1 column 1");
  }
  std::size_t consumed = 0;
  Builder builder(&consumed, options.keep_repeated_keys);
  CountingIterator first{text.data(), text.data(), &consumed};
  CountingIterator last{text.data() + text.size(), text.data(), nullptr};
  const bool ok = Value::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json,
                                   /*strict=*/true, /*ignore_comments=*/false);
  if (!ok) return make_error(builder.error_text(text));
  return builder.take();
}

std::string write(const Value& value) {
  return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

std::string describe(const Value& value) {
  switch (value.type()) {
    case Value::value_t::null:
      return "null";
    case Value::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Value::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Value::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Value::value_t::number_float:
      return "floating point `" + format_double(value.get<double>()) + "`";
    case Value::value_t::string:
      return "string " + write(value);
    case Value::value_t::array:
      return "sequence";
    case Value::value_t::object:
      return "map";
    default:
      return "value";
  }
}

Error invalid_type(const Value& value, std::string_view expected) {
  return make_error("invalid type: " + describe(value) + ", expected " + std::string(expected));
}

Error invalid_value(const Value& value, std::string_view expected) {
  return make_error("invalid value: " + describe(value) + ", expected " + std::string(expected));
}

Result<std::string> get_string(const Value& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  return value.get<std::string>();
}

Result<bool> get_bool(const Value& value) {
  if (!value.is_boolean()) return invalid_type(value, "a boolean");
  return value.get<bool>();
}

Result<double> get_number(const Value& value) {
  if (!value.is_number()) return invalid_type(value, "f64");
  return value.get<double>();
}

Result<std::uint64_t> get_u64(const Value& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  // Non-negative integers are stored unsigned, so a signed one is negative.
  if (value.is_number_integer()) return invalid_value(value, "u64");
  return invalid_type(value, "u64");
}

Result<std::uint32_t> get_u32(const Value& value) {
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    if (v > std::numeric_limits<std::uint32_t>::max()) return invalid_value(value, "u32");
    return static_cast<std::uint32_t>(v);
  }
  if (value.is_number_integer()) return invalid_value(value, "u32");
  return invalid_type(value, "u32");
}

Result<std::int64_t> get_i64(const Value& value) {
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return invalid_value(value, "i64");
    }
    return static_cast<std::int64_t>(v);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return invalid_type(value, "i64");
}

Result<std::int64_t> get_integer_in(const Value& value, std::int64_t min, std::int64_t max,
                                    std::string_view expected) {
  if (!value.is_number_integer()) return invalid_type(value, expected);
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ||
        static_cast<std::int64_t>(v) > max || static_cast<std::int64_t>(v) < min) {
      return invalid_value(value, expected);
    }
    return static_cast<std::int64_t>(v);
  }
  auto v = value.get<std::int64_t>();
  if (v < min || v > max) return invalid_value(value, expected);
  return v;
}

}  // namespace platform::json
