/*
 * Parses with the JSON library's event callback and keeps a stack of open containers so that each
 * key has a path. Whenever a key repeats within one object, that path is recorded. Any exception
 * from the parser turns into no result.
 */
#include "desktop/src/tray/strict_json.h"

#include <vector>

namespace movark::tray {

namespace {

struct Frame {
  bool object = false;
  std::string path;
  std::string last_key;
  std::set<std::string> keys;
};

}  // namespace

std::optional<StrictJson> parse_strict_json(std::string_view text) {
  // The JSON library skips a byte order mark; a settings file with one is not JSON text.
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
    return std::nullopt;

  StrictJson out;
  std::vector<Frame> stack;
  // Gives the path for a container about to open: the parent's path plus the current key, or "[]"
  // inside an array. In [{"x":1,"x":2}] the element gets "/[]" and the repeat is recorded as
  // "/[]/x".
  auto child_path = [&]() -> std::string {
    if (stack.empty()) return "";
    const Frame& top = stack.back();
    return top.path + "/" + (top.object ? top.last_key : std::string("[]"));
  };
  auto callback = [&](int, platform::Json::parse_event_t event, platform::Json& parsed) {
    using E = platform::Json::parse_event_t;
    switch (event) {
      case E::object_start:
      case E::array_start:
        stack.push_back({event == E::object_start, child_path(), {}, {}});
        break;
      case E::object_end:
      case E::array_end:
        if (!stack.empty()) stack.pop_back();
        break;
      case E::key:
        if (!stack.empty()) {
          Frame& top = stack.back();
          top.last_key = parsed.get<std::string>();
          if (!top.keys.insert(top.last_key).second)
            out.repeated_keys.insert(top.path + "/" + top.last_key);
        }
        break;
      case E::value:
        break;
    }
    // Returning true keeps every parsed value, repeats included.
    return true;
  };
  try {
    out.value = platform::Json::parse(text.begin(), text.end(), callback);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return out;
}

}  // namespace movark::tray
