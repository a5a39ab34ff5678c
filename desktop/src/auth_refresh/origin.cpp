#include "build_options.h"
#include "desktop/src/auth_refresh/service.h"
#include "desktop/src/common/utf8.h"
#include "platform/url/url.h"

namespace movark::auth_refresh {

std::optional<std::string> allowed_api_origin(std::string_view api_base, std::string_view api_host,
                                              int api_port) {
  auto url = platform::url::parse(common::trim_unicode_space(api_base));
  if (!url) return std::nullopt;
  if (url->has_credentials()) return std::nullopt;
  if (url->query() || url->fragment()) return std::nullopt;
  if (const std::string path = url->pathname(); !path.empty() && path != "/") return std::nullopt;
  // Domains come back lower-cased and ASCII (a non-ASCII one does not parse),
  // so the compare is exact; an IP literal never equals a host name.
  if (!url->has_host() || url->hostname() != api_host) return std::nullopt;
  if (url->scheme() != "https") return std::nullopt;
  // The parser drops a port that is the default (443), so no port means 443.
  const int port = url->port() ? *url->port() : 443;
  if (port != api_port) return std::nullopt;
  if (port == 443) return "https://" + url->hostname();
  return "https://" + url->hostname() + ":" + std::to_string(port);
}

std::optional<std::string> allowed_api_origin(std::string_view api_base) {
  return allowed_api_origin(api_base, build_options::kApiHost, build_options::kServicePort);
}

}  // namespace movark::auth_refresh
