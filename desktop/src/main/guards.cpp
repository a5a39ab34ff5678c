/*
 * Decides which addresses the program's webviews may show, open outside or download. Internal
 * pages pass the navigation guard. Telephone links and https links to the fixed host list are
 * handed to the system opener and refused in the view. New windows are always refused. Downloads
 * are allowed only for data: and blob: addresses saved from the program's own pages.
 */
#include "desktop/src/main/guards.h"

#include "build_options.h"
#include "desktop/config/app_context.h"
#include "platform/core/acl.h"
#include "platform/url/url.h"

namespace movark::shell {

const std::array<std::string, 3>& allowed_link_hosts() {
  // Built once, on the first call, from the build options; every call returns the same array.
  static const std::array<std::string, 3> hosts = {
      build_options::kChatHost,
      std::string("www.") + build_options::kSiteHost,
      build_options::kSiteHost,
  };
  return hosts;
}

namespace {

// Digits, the blank, "(", ")", "+" and "-".
bool is_tel_character(char c) {
  return (c >= '0' && c <= '9') || c == ' ' || c == '(' || c == ')' || c == '+' || c == '-';
}

}  // namespace

bool is_internal_url(std::string_view text) {
  auto url = platform::url::parse(text);
  if (!url) return false;
  const std::string& scheme = url->scheme();
  const std::string& host = url->hostname();
  return (scheme == "zozavaza" && host == "localhost") ||
         ((scheme == "http" || scheme == "https") && host == "zozavaza.localhost");
}

std::optional<std::string> allowed_external_url(std::string_view text) {
  auto url = platform::url::parse(text);
  if (!url) return std::nullopt;
  if (url->scheme() == "tel") {
    // The whole text after "tel:", query and fragment included, is the number.
    std::string href = url->href();
    // The first four characters of the href are "tel:". For "tel:+12-3", number is "+12-3" and is
    // accepted, while a bare "tel:" gives an empty number and is refused.
    const std::string_view number = std::string_view(href).substr(4);
    if (number.empty()) return std::nullopt;
    for (char c : number)
      if (!is_tel_character(c)) return std::nullopt;
    return href;
  }
  if (url->scheme() == "https" && url->has_host()) {
    if (!url->username().empty() || !url->password().empty()) return std::nullopt;
    for (const auto& host : allowed_link_hosts())
      if (url->hostname() == host) return url->href();
    return std::nullopt;
  }
  return std::nullopt;
}

bool on_navigation_request(const std::string& url, platform::os::Opener& opener) {
  // True lets the view navigate. Every refused address returns false, and the opener's result is
  // ignored.
  if (url == "about:blank") return true;
  if (is_internal_url(url)) return true;
  if (auto external = allowed_external_url(url)) (void)opener.open(*external);
  return false;
}

bool on_new_window_request(const std::string& url, platform::os::Opener& opener) {
  // Returns false for every URL, so no new window is ever created.
  if (auto external = allowed_external_url(url)) (void)opener.open(*external);
  return false;
}

bool on_download_request(const std::string& url, const std::string& frame_url) {
  if (!platform::is_own_origin(frame_url, config::kScheme)) return false;
  auto target = platform::url::parse(url);
  if (!target) return false;
  if (target->scheme() == "data") return true;
  // A blob: address names the origin of the document that made it.
  if (target->scheme() != "blob") return false;
  auto maker = platform::url::parse(target->pathname());
  return maker && maker->scheme() == config::kScheme && maker->hostname() == "localhost" &&
         !maker->port() && !maker->has_credentials();
}

}  // namespace movark::shell
