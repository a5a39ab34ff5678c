/*
 * Reads one keyed member of a page command's JSON arguments and checks its type, turning every
 * failure into the invalid_args rejection text. arg_value finds the member; arg_text, arg_bool and
 * arg_number go through the arg_of_type template with a Json type predicate, while arg_u64 and
 * arg_channel run their own checks on arg_value's result. type_mismatch phrases the found value
 * for these rejections.
 */
#include "desktop/src/common/args.h"

#include <string>

namespace movark::common {

using platform::Json;
using platform::make_error;
using platform::Result;

std::string invalid_args(std::string_view command, std::string_view key, std::string_view reason) {
  std::string out = "invalid args `";
  out.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return out;
}

// Describes the value found by its JSON kind and, for scalars, its dumped text; e.g. -3 held as a
// signed integer gives "invalid type: negative integer `-3`, expected a non-negative integer".
std::string type_mismatch(const Json& value, std::string_view expected) {
  std::string found;
  switch (value.type()) {
    case Json::value_t::null:
      found = "null";
      break;
    case Json::value_t::boolean:
      found = "boolean `" + value.dump() + "`";
      break;
    // A signed integer may still be zero or more, so its sign picks the wording.
    case Json::value_t::number_integer:
      found = value.get<int64_t>() < 0 ? "negative integer `" + value.dump() + "`"
                                       : "integer `" + value.dump() + "`";
      break;
    case Json::value_t::number_unsigned:
      found = "integer `" + value.dump() + "`";
      break;
    case Json::value_t::number_float:
      found = "floating-point number `" + value.dump() + "`";
      break;
    case Json::value_t::string:
      // No backticks are added here; the string appears as its dumped JSON form.
      found = "string " + value.dump();
      break;
    case Json::value_t::array:
      found = "sequence";
      break;
    case Json::value_t::object:
      found = "map";
      break;
    default:
      found = "unexpected value";
      break;
  }
  std::string out = "invalid type: " + found + ", expected ";
  out.append(expected);
  return out;
}

// The returned pointer points into call.args and is only usable while `call` lives.
Result<const Json*> arg_value(const platform::Invoke& call, std::string_view key) {
  const std::string k(key);
  // A bytes payload carries no keyed arguments, so it is rejected before any lookup, even of a key
  // that would exist.
  if (call.bytes_payload)
    return make_error(invalid_args(call.command, key,
                                   "command " + call.command + " expected a value for key " + k +
                                       " but the IPC call used a bytes payload"));
  // Arguments that are not an object are answered like an object without the key.
  if (call.args.is_object()) {
    auto it = call.args.find(k);
    if (it != call.args.end()) return &*it;
  }
  return make_error(
      invalid_args(call.command, key, "command " + call.command + " missing required key " + k));
}

namespace {

// The member under `key` when `is_type` holds for it, as a T.
template <class T>
Result<T> arg_of_type(const platform::Invoke& call, std::string_view key,
                      bool (Json::*is_type)() const noexcept, std::string_view expected) {
  auto value = arg_value(call, key);
  if (!value) return make_error(value.error());
  // is_type is a Json member-function pointer, called on the found value to pick the accepted
  // kind.
  if (!((**value).*is_type)())
    return make_error(invalid_args(call.command, key, type_mismatch(**value, expected)));
  return (*value)->get<T>();
}

}  // namespace

Result<std::string> arg_text(const platform::Invoke& call, std::string_view key) {
  return arg_of_type<std::string>(call, key, &Json::is_string, "a string");
}

Result<bool> arg_bool(const platform::Invoke& call, std::string_view key) {
  return arg_of_type<bool>(call, key, &Json::is_boolean, "a boolean");
}

Result<uint64_t> arg_u64(const platform::Invoke& call, std::string_view key) {
  auto value = arg_value(call, key);
  if (!value) return make_error(value.error());
  const Json& v = **value;
  // Accepts unsigned integers and signed ones of 0 or more; a float such as 3.0 is rejected even
  // though it is whole.
  if (v.is_number_unsigned()) return v.get<uint64_t>();
  if (v.is_number_integer() && v.get<int64_t>() >= 0)
    return static_cast<uint64_t>(v.get<int64_t>());
  return make_error(invalid_args(call.command, key, type_mismatch(v, "a non-negative integer")));
}

Result<double> arg_number(const platform::Invoke& call, std::string_view key) {
  // is_number admits integers too, which get<double> converts.
  return arg_of_type<double>(call, key, &Json::is_number, "a number");
}

Result<platform::Channel> arg_channel(platform::App& app, const platform::Invoke& call,
                                      std::string_view key) {
  auto value = arg_value(call, key);
  if (!value) return make_error(value.error());
  auto id = platform::Channel::parse_reference(**value);
  // A string that fails to parse gets an "invalid value" reason; any other kind gets the
  // type-mismatch wording.
  if (!id) {
    const std::string reason =
        (*value)->is_string()
            ? "invalid value: string " + (*value)->dump() + ", expected a channel reference"
            : type_mismatch(**value, "a channel reference");
    return make_error(invalid_args(call.command, key, reason));
  }
  // The channel is tied to the app and to the window that made the call.
  return platform::Channel(&app, call.window_label, *id);
}

}  // namespace movark::common
