/*
 * Decodes UTF-8 strictly into code points, re-encodes them, and uses the pair to trim or test for
 * Unicode White_Space. trim_white_space and is_blank both decode first, so their results depend on
 * decode_utf8 rejecting malformed input: trimming then gives the bytes back unchanged and the
 * blank test answers false.
 */
#include "desktop/src/auth_store/text.h"

namespace movark::auth_store {

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Each lead byte fixes the count of continuation bytes and the smallest code point that count may
// encode; a result below it is an overlong form, e.g. C0 80 gives 0 and is rejected against 0x80.
std::optional<std::u32string> decode_utf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    int extra;
    char32_t cp, min;
    if ((b0 & 0xE0) == 0xC0) {
      extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
      return std::nullopt;
    }
    // The last continuation byte sits at i + extra, so that index must be inside the input; a
    // sequence cut by the end yields nothing.
    if (i + extra >= bytes.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      auto b = static_cast<unsigned char>(bytes[i + k]);
      if ((b & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Lead bytes F5 to F7 pass the mask test above and are only caught here, by the U+10FFFF
    // limit.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

std::string encode_utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string trim_white_space(std::string_view text) {
  auto decoded = decode_utf8(text);
  if (!decoded) return std::string(text);
  std::u32string_view v = *decoded;
  while (!v.empty() && is_unicode_white_space(v.front())) v.remove_prefix(1);
  while (!v.empty() && is_unicode_white_space(v.back())) v.remove_suffix(1);
  return encode_utf8(v);
}

bool is_blank(std::string_view text) {
  auto decoded = decode_utf8(text);
  // Malformed bytes are never blank, which matches trim_white_space leaving them as they are.
  if (!decoded) return false;
  for (char32_t c : *decoded)
    if (!is_unicode_white_space(c)) return false;
  // Also reached for empty input, so an empty string counts as blank.
  return true;
}

}  // namespace movark::auth_store
