#pragma once
// Helpers shared by the URL parser's sources; not part of the module's API.

#include <string>
#include <string_view>

namespace platform::url::detail {

inline bool is_digit(int c) { return c >= '0' && c <= '9'; }
inline bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_hex(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}
inline char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Fragment, query and path sets grow from the C0-control set; special-query
// is query plus the apostrophe; userinfo is path plus more.
enum class EncodeSet { kC0Control, kFragment, kQuery, kSpecialQuery, kPath, kUserinfo };

bool in_encode_set(unsigned char c, EncodeSet set);

// Appends `in` to `out`, bytes of `set` (and every non-ASCII byte) as %XX.
void percent_encode_append(std::string& out, std::string_view in, EncodeSet set);

}  // namespace platform::url::detail
