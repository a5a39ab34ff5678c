/*
 * Builds the crash page's address by putting the /__crashed folder between the own origin and a
 * window page's path, and serves that page when a request path matches. Both sides use page_path,
 * so the served paths follow kMainUrl and the widget's page address.
 */
#include "desktop/src/main/crash_page.h"

#include "desktop/config/app_context.h"
#include "desktop/config/crash_page.h"
#include "desktop/src/main/setup.h"
#include "desktop/src/ui_patch/serve.h"
#include "desktop/src/widget_window/widget.h"

namespace movark::shell {

namespace {

// Under a folder no page of the web interface uses.
constexpr std::string_view kFolder = "/__crashed";

const std::string& own_origin() {
  static const std::string origin = std::string(config::kScheme) + "://localhost";
  return origin;
}

// The path of an own page address ("/index.html").
std::string_view page_path(std::string_view page_url) {
  // Drops as many leading characters as the origin has; min keeps a shorter address inside range.
  return page_url.substr(std::min(own_origin().size(), page_url.size()));
}

}  // namespace

std::string crash_page_url(std::string_view page_url) {
  // For a page path "/index.html" this gives the own origin followed by "/__crashed/index.html".
  std::string url = own_origin();
  url.append(kFolder);
  url.append(page_path(page_url));
  return url;
}

std::optional<platform::SchemeResponse> serve_crash_page(std::string_view path,
                                                         const std::optional<std::string>& policy) {
  // Any query part is ignored; a path without one stays whole because find gives npos.
  path = path.substr(0, path.find('?'));
  if (!path.starts_with(kFolder)) return std::nullopt;
  for (std::string_view page :
       {std::string_view(kMainUrl), std::string_view(widget_window::kWidgetUrl)}) {
    const std::string_view target = page_path(page);
    // Only an exact match of the rest with a window page's path is served.
    if (path.substr(kFolder.size()) != target) continue;
    const std::string html = config::crash_page_html(target);
    return ui_patch::build_ui_response(policy, std::vector<uint8_t>(html.begin(), html.end()),
                                       "text/html; charset=utf-8");
  }
  return std::nullopt;
}

}  // namespace movark::shell
