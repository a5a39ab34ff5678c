/*
 * Checks and decodes UTF-8 one character at a time, with lead_width giving the length a lead byte
 * announces and second_byte_ok narrowing the byte after it. validate_utf8 walks the whole input to
 * report the first fault; decode_utf8_char reads a single character and is what decode_utf8 and
 * the byte form of trim_unicode_space build on, so all of them reject the same sequences. The
 * trims return views into their argument, so the caller's text must outlive them.
 */
#include "desktop/src/common/utf8.h"

#include <cstdint>

namespace movark::common {

namespace {

bool is_continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Length a lead byte announces; 0 for bytes that can never start a character.
std::size_t lead_width(uint8_t b) {
  if (b < 0x80) return 1;
  // C0 and C1 are left out because any two-byte form they start is overlong, as are F5 and above,
  // which would pass U+10FFFF; continuation bytes 80 to BF give 0 too.
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// The second byte's range depends on the lead byte: this is what rules out
// overlong forms, surrogates and code points above U+10FFFF.
bool second_byte_ok(uint8_t lead, uint8_t b) {
  switch (lead) {
    // E0 below A0 would be an overlong three-byte form, ED above 9F a surrogate, F0 below 90 an
    // overlong four-byte form and F4 above 8F a code point past U+10FFFF.
    case 0xE0:
      return b >= 0xA0 && b <= 0xBF;
    case 0xED:
      return b >= 0x80 && b <= 0x9F;
    case 0xF0:
      return b >= 0x90 && b <= 0xBF;
    case 0xF4:
      return b >= 0x80 && b <= 0x8F;
    default:
      return is_continuation(b);
  }
}

}  // namespace

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The reported length is that of the longest prefix that could still have
// become a character (1 to 3 bytes), so the texts match the usual rendering.
platform::Result<void> validate_utf8(std::string_view bytes) {
  const auto* v = reinterpret_cast<const uint8_t*>(bytes.data());
  const std::size_t len = bytes.size();
  std::size_t i = 0;
  auto bad = [&](std::size_t n) {
    return platform::make_error("invalid utf-8 sequence of " + std::to_string(n) +
                                " bytes from index " + std::to_string(i));
  };
  auto cut = [&]() {
    return platform::make_error("incomplete utf-8 byte sequence from index " + std::to_string(i));
  };
  while (i < len) {
    const uint8_t first = v[i];
    if (first < 0x80) {
      ++i;
      continue;
    }
    const std::size_t width = lead_width(first);
    if (width < 2) return bad(1);
    // The end of input is checked before the second byte, so a lone E2 at the end is incomplete
    // while E0 80 is a bad one-byte prefix.
    if (i + 1 >= len) return cut();
    if (!second_byte_ok(first, v[i + 1])) return bad(1);
    for (std::size_t k = 2; k < width; ++k) {
      if (i + k >= len) return cut();
      // k bytes form a valid prefix here, so E2 82 41 gives "invalid utf-8 sequence of 2 bytes
      // from index i".
      if (!is_continuation(v[i + k])) return bad(k);
    }
    i += width;
  }
  return {};
}

std::size_t decode_utf8_char(std::string_view text, char32_t& code_point) {
  if (text.empty()) return 0;
  const auto* v = reinterpret_cast<const uint8_t*>(text.data());
  const std::size_t width = lead_width(v[0]);
  // A lead announcing more bytes than remain gives 0, so a character cut by the end is never read
  // past.
  if (width == 0 || width > text.size()) return 0;
  if (width == 1) {
    code_point = v[0];
    return 1;
  }
  if (!second_byte_ok(v[0], v[1])) return 0;
  for (std::size_t k = 2; k < width; ++k)
    if (!is_continuation(v[k])) return 0;
  // 0x7F >> width keeps the lead's payload bits: 0x1F, 0x0F or 0x07. E2 82 AC gives 2, then 0x82,
  // then 0x20AC.
  char32_t c = v[0] & (0x7F >> width);
  for (std::size_t k = 1; k < width; ++k) c = (c << 6) | (v[k] & 0x3F);
  code_point = c;
  return width;
}

std::string_view trim_unicode_space(std::string_view text) {
  char32_t c = 0;
  while (!text.empty()) {
    std::size_t w = decode_utf8_char(text, c);
    if (w == 0 || !is_unicode_white_space(c)) break;
    text.remove_prefix(w);
  }
  while (!text.empty()) {
    // Step back over up to three continuation bytes to the start of the last character.
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 &&
           is_continuation(static_cast<uint8_t>(text[start])))
      --start;
    std::size_t w = decode_utf8_char(text.substr(start), c);
    // The character found must end exactly at the end of the text; stray continuation bytes or a
    // bad sequence stop the trim.
    if (w == 0 || start + w != text.size() || !is_unicode_white_space(c)) break;
    text.remove_suffix(w);
  }
  return text;
}

std::u32string_view trim_unicode_space(std::u32string_view text) {
  while (!text.empty() && is_unicode_white_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_unicode_white_space(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::u32string> decode_utf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t c = 0;
    const std::size_t w = decode_utf8_char(bytes, c);
    // Any malformed character voids the whole result.
    if (w == 0) return std::nullopt;
    out.push_back(c);
    bytes.remove_prefix(w);
  }
  return out;
}

std::string encode_utf8(std::u32string_view text) {
  std::string out;
  // One byte per code point is the least the output can need.
  out.reserve(text.size());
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

}  // namespace movark::common
