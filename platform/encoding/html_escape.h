#pragma once
// Text written into HTML (or the notification service's small markup) so that
// it shows exactly as written: "<b>" stays "<b>", "Tom & Jerry" stays whole.

#include <string>
#include <string_view>

namespace platform::encoding {

enum class HtmlPlace {
  // Between tags: "&", "<" and ">" as entities; quotes as they are, since a
  // markup reader that knows no "&quot;" would show it.
  Text,
  // Anywhere in a page, a quoted attribute value included: quotes as entities too.
  Attribute,
};

void append_html_escaped(std::string& out, std::string_view text, HtmlPlace place);
std::string html_escaped(std::string_view text, HtmlPlace place);

}  // namespace platform::encoding
