/*
 * Checks HTML escaping for the two places text can go. Text escapes ampersands and angle brackets,
 * and Attribute also escapes both quote marks.
 */
#include "platform/encoding/html_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::encoding::append_html_escaped;
using platform::encoding::html_escaped;
using platform::encoding::HtmlPlace;

TEST(HtmlEscape, text_shows_as_written_in_either_place) {
  struct Case {
    const char* text;
    const char* as_text;
    const char* as_attribute;
  };
  // Existing entities are not recognised, so &amp; is escaped again.
  const Case cases[] = {
      {"", "", ""},
      {"Masa 4 · Oda 204", "Masa 4 · Oda 204", "Masa 4 · Oda 204"},
      {"Tom & Jerry", "Tom &amp; Jerry", "Tom &amp; Jerry"},
      {"&amp; zaten", "&amp;amp; zaten", "&amp;amp; zaten"},
      {"<img src=x onerror=\"a()\">", "&lt;img src=x onerror=\"a()\"&gt;",
       "&lt;img src=x onerror=&quot;a()&quot;&gt;"},
      {"'tek' \"çift\"", "'tek' \"çift\"", "&#39;tek&#39; &quot;çift&quot;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(html_escaped(c.text, HtmlPlace::Text), c.as_text) << c.text;
    EXPECT_EQ(html_escaped(c.text, HtmlPlace::Attribute), c.as_attribute) << c.text;
  }
}

TEST(HtmlEscape, appends_after_what_is_written) {
  // Text already in the string stays, and the escaped text goes after it.
  std::string page = "<p title=\"";
  append_html_escaped(page, "\"a\" & b", HtmlPlace::Attribute);
  EXPECT_EQ(page, "<p title=\"&quot;a&quot; &amp; b");
}

}  // namespace
