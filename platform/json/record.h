#pragma once
// Reading a record (a plain struct) from a JSON value by a declared field
// list, in object form {"key": value, …} and optionally in array form
// [value, …] with the values in field order.
//
// read_record() checks the shape and calls `on_field` once for every field
// that was given, in the order given; the record converts the value there
// (a given null arrives as a null value, so a missing key and a null stay
// apart). Afterwards the required fields that were not given are errors, in
// field order. Reading stops at the first error.
//
// Texts: "invalid type: string \"x\", expected struct Foo",
// "duplicate field `id`", "unknown field `x`, expected one of `a`, `b`",
// "missing field `id`", "invalid length 2, expected struct Foo with 3 elements";
// an error from on_field gets " at key `k`" (nested records give `outer.inner`)
// unless the spec asks for the value's error as it stands.
//
// A key that an object repeats (a text parsed with keep_repeated_keys) is
// refused as "duplicate field" when it names a field and skipped otherwise.

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "platform/json/strict.h"

namespace platform::json {

struct Field {
  std::string_view key;
  bool required = false;        // a record without it is an error
  std::string_view alias = {};  // a second name of the same field
};

struct RecordSpec {
  std::string_view name;  // how errors name the record: "struct Foo"
  std::span<const Field> fields;
  bool refuse_unknown_keys = false;  // otherwise skipped with their values
  bool accept_array = false;
  // Elements the array form must hold at least; the rest may be left off at
  // the end (at most fields.size()).
  std::size_t array_min = 0;
  bool name_key_in_errors = true;  // false: on_field's errors pass unchanged
};

// Which fields were given (by index into spec.fields).
using Given = std::vector<bool>;

using FieldReader = std::function<Result<void>(std::size_t index, const Value& value)>;

Result<Given> read_record(const Value& value, const RecordSpec& spec, const FieldReader& on_field);

}  // namespace platform::json
