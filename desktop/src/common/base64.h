#pragma once
// Standard base64 (RFC 4648 alphabet, "=" padding) with strict decoding:
// canonical padding, no non-zero spare bits, no white space or line breaks.
// The fault descriptions are part of the texts the page and the log show, so
// their wording is fixed here and reused by every caller.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace movark::common {

// Decodes `text` as it stands (callers trim first). The error is one of:
//   "Invalid symbol <byte>, offset <i>."       a byte outside the alphabet or a misplaced "="
//   "Invalid input length: <n>"                 a final group of a single symbol
//   "Invalid last symbol <byte>, offset <i>."   a final symbol with non-zero spare bits
//   "Invalid padding"                           missing or excess "="
platform::Result<std::string> decode_base64(std::string_view text);

// Encodes with "=" padding.
std::string encode_base64(std::string_view bytes);

}  // namespace movark::common
