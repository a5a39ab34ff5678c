/*
 * Converts a policy string to directives and back. parse_policy cuts the text at each ';', splits
 * every piece at ASCII white space, and takes the first word as the name and the rest as sources.
 * join_policy writes them out again, so a round trip keeps names and sources but normalises
 * spacing and drops empty pieces.
 */
#include "desktop/config/policy_text.h"

#include <iterator>

namespace movark::config {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && is_blank(text[pos])) ++pos;
    std::size_t start = pos;
    while (pos < text.size() && !is_blank(text[pos])) ++pos;
    if (pos > start) words.emplace_back(text.substr(start, pos - start));
  }
  return words;
}

}  // namespace

std::vector<PolicyDirective> parse_policy(std::string_view policy) {
  std::vector<PolicyDirective> directives;
  std::size_t pos = 0;
  // The <= lets the last piece after the final ';', or an empty policy, be read; for "a;" the
  // pieces are "a" and "", and the empty one yields no directive.
  while (pos <= policy.size()) {
    std::size_t end = policy.find(';', pos);
    if (end == std::string_view::npos) end = policy.size();
    auto words = split_words(policy.substr(pos, end - pos));
    if (!words.empty()) {
      PolicyDirective d{std::move(words.front()), {}};
      d.sources.assign(std::make_move_iterator(words.begin() + 1),
                       std::make_move_iterator(words.end()));
      directives.push_back(std::move(d));
    }
    pos = end + 1;
  }
  return directives;
}

std::string join_policy(const std::vector<PolicyDirective>& directives) {
  std::string policy;
  for (const auto& directive : directives) {
    if (!policy.empty()) policy += "; ";
    policy += directive.name;
    for (const auto& source : directive.sources) policy += " " + source;
  }
  return policy;
}

}  // namespace movark::config
