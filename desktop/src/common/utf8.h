#pragma once
// UTF-8 validation with the fault descriptions the page and the log show,
// the Unicode White_Space trim, and decoding to code points for texts that
// are counted or cut by character.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace movark::common {

// Succeeds when `bytes` is well-formed UTF-8. The error is one of:
//   "invalid utf-8 sequence of <n> bytes from index <i>"   n: length of the bad prefix (1 to 3)
//   "incomplete utf-8 byte sequence from index <i>"        a sequence cut by the end of input
// where i is the number of bytes that are valid before the fault.
platform::Result<void> validate_utf8(std::string_view bytes);

// Removes characters with the Unicode White_Space property from both ends.
// Bytes that are not well-formed UTF-8 are never trimmed.
std::string_view trim_unicode_space(std::string_view text);
std::u32string_view trim_unicode_space(std::u32string_view text);

// Decodes one UTF-8 character at the start of `text`. Returns its byte length
// (1 to 4) and stores the code point, or returns 0 when the bytes there are
// not a well-formed character.
std::size_t decode_utf8_char(std::string_view text, char32_t& code_point);

// The Unicode White_Space property.
bool is_unicode_white_space(char32_t c);

// The code points of well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF); nothing for anything else.
std::optional<std::u32string> decode_utf8(std::string_view bytes);
std::string encode_utf8(std::u32string_view text);

}  // namespace movark::common
