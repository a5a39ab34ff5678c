#include "desktop/src/common/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using movark::common::decode_utf8;
using movark::common::encode_utf8;
using movark::common::trim_unicode_space;

TEST(Utf8Decode, takes_well_formed_text_and_refuses_every_malformed_form) {
  struct Case {
    std::string bytes;
    std::optional<std::u32string> code_points;
  };
  const Case cases[] = {
      {"", U""},
      {"a\xC5\x9F\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u015F\u20AC\U0001F600"},
      {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"\xC0\xAF", std::nullopt},          // overlong "/"
      {"\xE0\x80\xAF", std::nullopt},      // overlong, three bytes
      {"\xED\xA0\x80", std::nullopt},      // surrogate
      {"\xF4\x90\x80\x80", std::nullopt},  // above U+10FFFF
      {"\xE2\x82", std::nullopt},          // cut by the end
      {"\x80", std::nullopt},              // lone continuation
      {"a\xFF", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_utf8(c.bytes), c.code_points) << c.bytes;
    if (c.code_points) {
      EXPECT_EQ(encode_utf8(*c.code_points), c.bytes) << c.bytes;
    }
  }
}

TEST(Utf8Trim, trims_code_points_like_bytes) {
  EXPECT_EQ(trim_unicode_space(std::u32string_view(U"\u3000\u00A0 a b\u2028\t")), U"a b");
  EXPECT_EQ(trim_unicode_space(std::u32string_view(U"\u200B")), U"\u200B");  // not White_Space
  EXPECT_EQ(trim_unicode_space(std::u32string_view(U" \u0085 ")), U"");
}

}  // namespace
