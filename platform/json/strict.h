#pragma once
// Strict JSON: one reader for every record that must not be read loosely, and
// one compact writer.
//
// parse() accepts exactly one JSON value with optional blanks around it; it
// refuses a key given twice in any object at any depth, text after the value,
// a byte-order mark, and nesting deeper than 128. Objects keep their members
// in the order written, so errors can be reported in reading order.
//
// The get_* helpers read one value as a type and answer with the reader's
// error texts ("invalid type: integer `5`, expected a string"); records
// (record.h) add the key to those texts.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/result.h"

namespace platform::json {

using Value = nlohmann::ordered_json;

struct ParseOptions {
  // Keeps a repeated key as one more member of its object instead of refusing
  // the text, for readers that refuse a repeat only of a key they know:
  // read_record() does (see record.h). find() and at() see the first member.
  bool keep_repeated_keys = false;
};

// Parses a whole text. Errors name the place: "trailing characters at line 1
// column 5", "duplicate field `id` at line 1 column 17".
Result<Value> parse(std::string_view text, ParseOptions options = {});

// Compact text (no blanks, no line breaks), members in the value's order,
// non-ASCII written as UTF-8; invalid UTF-8 in a string becomes U+FFFD.
std::string write(const Value& value);

// How a value shows in error texts: "integer `5`", "string \"x\"",
// "floating point `1.5`", "boolean `true`", "null", "sequence", "map".
std::string describe(const Value& value);
// "invalid type: <describe(value)>, expected <expected>".
Error invalid_type(const Value& value, std::string_view expected);
// "invalid value: <describe(value)>, expected <expected>".
Error invalid_value(const Value& value, std::string_view expected);

Result<std::string> get_string(const Value& value);  // a JSON string only
Result<bool> get_bool(const Value& value);           // true or false only
Result<double> get_number(const Value& value);       // any JSON number
// A JSON integer from 0 to 2^64 - 1: no fraction, no exponent, no sign.
Result<std::uint64_t> get_u64(const Value& value);
Result<std::uint32_t> get_u32(const Value& value);
Result<std::int64_t> get_i64(const Value& value);
// An integer within [min, max]; `expected` names the range in errors
// ("an integer from 1 to 10").
Result<std::int64_t> get_integer_in(const Value& value, std::int64_t min, std::int64_t max,
                                    std::string_view expected);

// JSON null gives nullopt; anything else is read by `read`.
template <class Read>
auto get_optional(const Value& value, Read read)
    -> Result<std::optional<std::decay_t<decltype(read(value).value())>>> {
  using T = std::decay_t<decltype(read(value).value())>;
  if (value.is_null()) return std::optional<T>();
  auto inner = read(value);
  if (!inner) return make_error(inner.error());
  return std::optional<T>(std::move(inner).value());
}

// A JSON array whose every element is read by `read`. An element's error gets
// " at index <i>".
template <class Read>
auto get_array(const Value& value, Read read)
    -> Result<std::vector<std::decay_t<decltype(read(value).value())>>> {
  using T = std::decay_t<decltype(read(value).value())>;
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<T> out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    auto element = read(value[i]);
    if (!element) return make_error(element.error() + " at index " + std::to_string(i));
    out.push_back(std::move(element).value());
  }
  return out;
}

// Moves a read value into `target`; lets record readers write
// `return assign(rec.name, get_string(v));`.
template <class T, class U>
Result<void> assign(T& target, Result<U> read) {
  if (!read) return make_error(read.error());
  target = std::move(read).value();
  return ok_result();
}

}  // namespace platform::json
