#pragma once
// A content-security policy as a list of directives, read from and written
// back to its text form ("name source source; name source").

#include <string>
#include <string_view>
#include <vector>

namespace movark::config {

struct PolicyDirective {
  std::string name;
  std::vector<std::string> sources;
};

// Splits at ";" and white space; empty directives are dropped, order and
// letter case kept.
std::vector<PolicyDirective> parse_policy(std::string_view policy);

// Directives joined by "; ", each name followed by its sources, one space apart.
std::string join_policy(const std::vector<PolicyDirective>& directives);

}  // namespace movark::config
