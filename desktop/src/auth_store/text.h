#pragma once
// Small text helpers of the session store: UTF-8 decoding and the Unicode
// White_Space trim that decides what "blank" means.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace movark::auth_store {

bool is_unicode_white_space(char32_t c);
// Strict UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
std::optional<std::u32string> decode_utf8(std::string_view bytes);
std::string encode_utf8(std::u32string_view text);
// Removes White_Space characters from both ends; invalid UTF-8 is returned unchanged.
std::string trim_white_space(std::string_view text);
// True when nothing is left after the trim.
bool is_blank(std::string_view text);

}  // namespace movark::auth_store
