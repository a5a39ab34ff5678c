#pragma once
// Reading a command's arguments out of the page's JSON object, by key. Every
// failure is the page's rejection text:
//   invalid args `<key>` for command `<command>`: <reason>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/app.h"
#include "platform/core/invoke.h"
#include "platform/core/result.h"

namespace movark::common {

// The member under `key`, or the rejection for a bytes payload or a missing key.
platform::Result<const platform::Json*> arg_value(const platform::Invoke& call,
                                                  std::string_view key);

// A JSON string only.
platform::Result<std::string> arg_text(const platform::Invoke& call, std::string_view key);
// true or false only.
platform::Result<bool> arg_bool(const platform::Invoke& call, std::string_view key);
// A JSON integer from 0 to 2^64 - 1: no fraction, no sign.
platform::Result<uint64_t> arg_u64(const platform::Invoke& call, std::string_view key);
// Any JSON number.
platform::Result<double> arg_number(const platform::Invoke& call, std::string_view key);
// A page channel ("__CHANNEL__:<id>") bound to the calling window.
platform::Result<platform::Channel> arg_channel(platform::App& app, const platform::Invoke& call,
                                                std::string_view key);

// A record read by its owner's reader; the reader's error text is the reason.
template <class T>
platform::Result<T> arg_record(
    const platform::Invoke& call, std::string_view key,
    const std::function<platform::Result<T>(const platform::Json&)>& read);

// "invalid args `<key>` for command `<command>`: <reason>"
std::string invalid_args(std::string_view command, std::string_view key, std::string_view reason);
// How the reader describes a value of the wrong type, e.g.
// "invalid type: floating-point number 3.5, expected a non-negative integer".
std::string type_mismatch(const platform::Json& value, std::string_view expected);

template <class T>
platform::Result<T> arg_record(
    const platform::Invoke& call, std::string_view key,
    const std::function<platform::Result<T>(const platform::Json&)>& read) {
  auto value = arg_value(call, key);
  if (!value) return platform::make_error(value.error());
  auto record = read(**value);
  if (!record) return platform::make_error(invalid_args(call.command, key, record.error()));
  return record;
}

}  // namespace movark::common
