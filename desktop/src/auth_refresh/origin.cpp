#include "build_options.h"
#include "desktop/src/auth_refresh/service.h"
#include "desktop/src/common/utf8.h"

namespace movark::auth_refresh {

namespace {

bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string percent_decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

}  // namespace

std::optional<std::string> allowed_api_origin(std::string_view api_base,
                                              std::string_view api_host) {
  // The URL parser's own clean-up: C0 controls and spaces around, tabs and newlines anywhere.
  std::string_view t = common::trim_unicode_space(api_base);
  while (!t.empty() && is_c0_or_space(t.front())) t.remove_prefix(1);
  while (!t.empty() && is_c0_or_space(t.back())) t.remove_suffix(1);
  std::string s;
  for (char c : t)
    if (c != '\t' && c != '\n' && c != '\r') s += c;

  const auto colon = s.find(':');
  if (colon == std::string::npos) return std::nullopt;
  std::string scheme;
  for (char c : s.substr(0, colon)) scheme += lower(c);
  if (scheme != "https") return std::nullopt;

  // A special scheme's authority begins after any run of slashes or backslashes.
  std::size_t i = colon + 1;
  while (i < s.size() && (s[i] == '/' || s[i] == '\\')) ++i;
  const std::size_t end = s.find_first_of("/\\?#", i);
  std::string_view authority =
      std::string_view(s).substr(i, end == std::string::npos ? s.npos : end - i);
  std::string_view rest =
      end == std::string::npos ? std::string_view() : std::string_view(s).substr(end);

  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    std::string_view userinfo = authority.substr(0, at);
    const auto sep = userinfo.find(':');
    std::string_view user = userinfo.substr(0, sep);
    std::string_view password =
        sep == std::string_view::npos ? std::string_view() : userinfo.substr(sep + 1);
    if (!user.empty() || !password.empty()) return std::nullopt;
    authority = authority.substr(at + 1);
  }
  if (rest.find('?') != std::string_view::npos) return std::nullopt;
  if (rest.find('#') != std::string_view::npos) return std::nullopt;
  if (!rest.empty() && rest != "/" && rest != "\\") return std::nullopt;

  // IPv6 literals never name the API host.
  if (!authority.empty() && authority.front() == '[') return std::nullopt;
  const auto port_sep = authority.find(':');
  std::string_view host_part = authority.substr(0, port_sep);
  if (port_sep != std::string_view::npos) {
    std::string_view port = authority.substr(port_sep + 1);
    if (!port.empty()) {
      unsigned long value = 0;
      for (char c : port) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > 65535) return std::nullopt;
      }
      if (value != 443) return std::nullopt;
    }
  }
  const std::string decoded = percent_decode(host_part);
  if (decoded.empty()) return std::nullopt;
  std::string host;
  for (char c : decoded) {
    // Non-ASCII hosts would need IDNA mapping: refused, as is anything a host may not hold.
    if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) <= 0x20 ||
        std::string_view(" #%/:<>?@[\\]^|\x7f").find(c) != std::string_view::npos)
      return std::nullopt;
    host += lower(c);
  }
  if (host != api_host) return std::nullopt;
  return "https://" + host;
}

std::optional<std::string> allowed_api_origin(std::string_view api_base) {
  return allowed_api_origin(api_base, build_options::kApiHost);
}

}  // namespace movark::auth_refresh
