#pragma once
// A WHATWG URL parser: the basic URL parser (no setters, no state override)
// for special schemes (http, https, ws, wss, ftp, file) and the rest
// (opaque hosts and opaque paths: "mailto:", "tel:", "javascript:", "zozavaza://…").
//
// Input is UTF-8. Hosts of special URLs must be ASCII after percent-decoding:
// a non-ASCII domain is refused rather than mapped through IDNA, and an ASCII
// "xn--" label is only checked to be well-formed Punycode of non-ASCII text,
// not against the Unicode IDNA tables. Guards that compare hosts therefore
// never see a host that another parser would spell differently.
//
// Accessors follow the names of the URL API (href, protocol, host, hostname,
// port, pathname, search, hash, origin) so that answers can be compared with a
// browser's one for one.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::url {

enum class HostType {
  kNull,    // no host at all ("mailto:x", "sc:/p")
  kEmpty,   // an empty host ("file:///p", "sc:///p")
  kDomain,  // an ASCII domain of a special URL, lower-cased
  kIpv4,
  kIpv6,
  kOpaque,  // the host of a non-special URL, percent-encoded as written
};

struct Host {
  HostType type = HostType::kNull;
  std::string serialized;  // "" for kNull and kEmpty; IPv6 in brackets
};

class Url {
 public:
  // "https" (no colon), lower-cased.
  const std::string& scheme() const { return scheme_; }
  // "https:".
  std::string protocol() const { return scheme_ + ":"; }
  bool is_special() const;

  const std::string& username() const { return username_; }
  const std::string& password() const { return password_; }
  bool has_credentials() const { return !username_.empty() || !password_.empty(); }

  // Serialized host, "" when there is none; host_type() tells a null host
  // from an empty one.
  const std::string& hostname() const { return host_.serialized; }
  HostType host_type() const { return host_.type; }
  bool has_host() const { return host_.type != HostType::kNull; }
  // hostname plus ":port" when a port is set.
  std::string host() const;
  // The port when it is set and not the scheme's default.
  std::optional<std::uint16_t> port() const { return port_; }
  // The port in effect: the explicit one, else the scheme's default.
  std::optional<std::uint16_t> effective_port() const;

  bool has_opaque_path() const { return opaque_path_; }
  std::string pathname() const;
  // The path segments ({} for an opaque path).
  const std::vector<std::string>& path_segments() const { return path_; }

  // "?query" or "" (also when the query is empty); query() tells those apart.
  std::string search() const;
  const std::optional<std::string>& query() const { return query_; }
  // "#fragment" or ""; fragment() tells an empty fragment from none.
  std::string hash() const;
  const std::optional<std::string>& fragment() const { return fragment_; }

  std::string href() const;
  // "scheme://host[:port]" for http(s), ws(s) and ftp (and blob: URLs of
  // http(s) URLs); "null" for every other URL.
  std::string origin() const;

 private:
  friend class Parser;

  std::string scheme_;
  std::string username_;
  std::string password_;
  Host host_;
  std::optional<std::uint16_t> port_;
  bool opaque_path_ = false;
  std::string opaque_;             // the path when opaque_path_
  std::vector<std::string> path_;  // the segments otherwise
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// Parses `input`, resolved against `base` when given. nullopt when the input
// is not a valid URL (or a relative reference without a usable base).
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);
// Same, with the base given as text; nullopt when the base itself fails.
std::optional<Url> parse(std::string_view input, std::string_view base);

// 80 for http and ws, 443 for https and wss, 21 for ftp, nullopt otherwise.
std::optional<std::uint16_t> default_port(std::string_view scheme);
bool is_special_scheme(std::string_view scheme);

// The host parser on its own: `special` selects domain rules (special
// schemes) over opaque-host rules. nullopt on failure. Never yields kNull;
// an empty input gives kEmpty only for non-special hosts.
std::optional<Host> parse_host(std::string_view input, bool special);

}  // namespace platform::url
