/*
 * Escapes text while appending it to a string: "&", "<" and ">" always become entities, both quote
 * kinds only for Attribute, and every other byte is copied as it is. html_escaped does the same
 * into a new string.
 */
#include "platform/encoding/html_escape.h"

namespace platform::encoding {

void append_html_escaped(std::string& out, std::string_view text, HtmlPlace place) {
  const bool quotes = place == HtmlPlace::Attribute;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += quotes ? "&quot;" : "\"";
        break;
      case '\'':
        out += quotes ? "&#39;" : "'";
        break;
      default:
        out += c;
    }
  }
}

std::string html_escaped(std::string_view text, HtmlPlace place) {
  std::string out;
  // The input size is only a lower bound, since escaping only lengthens: "a<b" grows to 6
  // characters.
  out.reserve(text.size());
  append_html_escaped(out, text, place);
  return out;
}

}  // namespace platform::encoding
