#pragma once
// Reads a settings file as exactly one JSON value and remembers every key
// that occurred twice in the same object, so a record reader can refuse a
// repeated key it knows while still skipping repeats of keys it ignores.

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/types.h"

namespace movark::tray {

struct StrictJson {
  platform::Json value;
  // "/<key>" for a repeat at the top level, "/<outer>/<key>" one level down;
  // "[]" names an array element on the way.
  std::set<std::string> repeated_keys;
  bool repeated(const std::string& path) const { return repeated_keys.count(path) > 0; }
};

// White space around the value is allowed; anything else after it, a byte
// order mark, invalid UTF-8 or invalid JSON gives nothing.
std::optional<StrictJson> parse_strict_json(std::string_view text);

}  // namespace movark::tray
