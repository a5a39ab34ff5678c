/*
 * Reads a record from either a JSON object, whose keys are matched against each field's key or
 * alias, or, when the spec allows it, an array whose elements fill the fields in order. Each given
 * value goes to `on_field` at once, and the first failure stops reading. The result is the `Given`
 * mask, so the caller can tell which fields it filled. Error texts are composed by the helpers
 * above, and `with_key` nests keys when records contain records.
 */
#include "platform/json/record.h"

#include <string>

namespace platform::json {
namespace {

const std::string kAtKey = " at key `";

// Adds the field's key to an error from reading its value; a nested record's
// error already names its own key, which then becomes "outer.inner".
std::string with_key(std::string message, std::string_view key) {
  // A nested record's error already carries its key, so the outer key is prefixed: key "outer"
  // turns "… at key `inner`" into "… at key `outer.inner`". A plain error such as "invalid type:
  // null, expected a string" just gains " at key `outer`".
  if (auto at = message.find(kAtKey); at != std::string::npos) {
    message.insert(at + kAtKey.size(), std::string(key) + ".");
    return message;
  }
  return message + kAtKey + std::string(key) + "`";
}

std::string field_error(const RecordSpec& spec, std::string message, std::string_view key) {
  return spec.name_key_in_errors ? with_key(std::move(message), key) : message;
}

std::string expected_fields(const RecordSpec& spec) {
  if (spec.fields.empty()) return "there are no fields";
  if (spec.fields.size() == 1) return "expected `" + std::string(spec.fields[0].key) + "`";
  // For fields a and b this gives "expected one of `a`, `b`".
  std::string out = "expected one of ";
  for (std::size_t i = 0; i < spec.fields.size(); ++i) {
    if (i) out += ", ";
    // Appended in steps: GCC 12 misreads a `"text" + std::string` chain here
    // as an oversized copy.
    out += '`';
    out += spec.fields[i].key;
    out += '`';
  }
  return out;
}

std::string with_elements(const RecordSpec& spec) {
  const auto n = spec.fields.size();
  // Gives, for example, "struct Foo with 3 elements".
  return std::string(spec.name) + " with " + std::to_string(n) +
         (n == 1 ? " element" : " elements");
}

}  // namespace

Result<Given> read_record(const Value& value, const RecordSpec& spec, const FieldReader& on_field) {
  // One flag per field, all false, indexed like spec.fields.
  Given given(spec.fields.size(), false);

  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      const std::string& key = it.key();
      // spec.fields.size() marks "no field matched"; the first field whose key or alias matches
      // wins.
      std::size_t index = spec.fields.size();
      for (std::size_t i = 0; i < spec.fields.size(); ++i) {
        const Field& f = spec.fields[i];
        if (key == f.key || (!f.alias.empty() && key == f.alias)) {
          index = i;
          break;
        }
      }
      if (index == spec.fields.size()) {
        if (spec.refuse_unknown_keys) {
          return make_error("unknown field `" + key + "`, " + expected_fields(spec));
        }
        continue;
      }
      // Also catches an object that gives both a field's key and its alias, since both map to the
      // same index.
      if (given[index]) {
        return make_error("duplicate field `" + std::string(spec.fields[index].key) + "`");
      }
      given[index] = true;
      if (auto r = on_field(index, it.value()); !r) {
        return make_error(field_error(spec, r.error(), spec.fields[index].key));
      }
    }
    // Required fields are checked only after every key was read, in field order, so the first
    // missing field is the one reported.
    for (std::size_t i = 0; i < spec.fields.size(); ++i) {
      if (spec.fields[i].required && !given[i]) {
        return make_error("missing field `" + std::string(spec.fields[i].key) + "`");
      }
    }
    return given;
  }

  if (value.is_array() && spec.accept_array) {
    const std::size_t n = value.size();
    // With 3 fields and array_min 1, lengths 0 and 4 are refused.
    if (n < spec.array_min || n > spec.fields.size()) {
      return make_error("invalid length " + std::to_string(n) + ", expected " +
                        with_elements(spec));
    }
    for (std::size_t i = 0; i < n; ++i) {
      given[i] = true;
      if (auto r = on_field(i, value[i]); !r) {
        return make_error(field_error(spec, r.error(), spec.fields[i].key));
      }
    }
    // A short array must not leave off a required field, even when its length passed array_min;
    // this gives the same length error.
    for (std::size_t i = n; i < spec.fields.size(); ++i) {
      if (spec.fields[i].required) {
        return make_error("invalid length " + std::to_string(n) + ", expected " +
                          with_elements(spec));
      }
    }
    return given;
  }

  // Anything else, including an array when accept_array is false, is a type error naming the
  // record.
  return invalid_type(value, spec.name);
}

}  // namespace platform::json
