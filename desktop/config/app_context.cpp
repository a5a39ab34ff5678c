#include "desktop/config/app_context.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "build_options.h"
#include "desktop/config/embedded_asset_store.h"
#include "desktop/config/policy_text.h"

namespace movark::config {

namespace {

// Built by appending: GCC 12 warns falsely (-Warray-bounds) on chained
// operator+ of a temporary string.
std::string https_wildcard(std::string_view host, std::string_view port = {}) {
  std::string origin = "https://*.";
  origin.append(host);
  origin.append(port);
  return origin;
}

std::vector<PolicyDirective> production_directives() {
  const std::string site = build_options::kSiteHost;
  // The site's and the API's sources carry the service port (none for 443).
  const std::string port = build_options::kServicePortSuffix;
  const std::vector<std::string> connect = connect_sources(site, build_options::kApiHost, port);
  return {
      {"default-src", {"'self'"}},
      {"script-src", {"'self'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"style-src-elem", {"'self'", "'unsafe-inline'"}},
      {"img-src",
       {"'self'", "asset:", "http://asset.localhost", "data:", site_origin(),
        https_wildcard(site, port), https_wildcard(build_options::kMapTileHost),
        https_origin(build_options::kAvatarHost), https_wildcard(build_options::kUserContentHost),
        https_origin(build_options::kStockImageHost)}},
      {"connect-src", connect},
      {"font-src", {"'self'", "data:"}},
      {"frame-src", {"'none'"}},
      {"object-src", {"'none'"}},
      {"base-uri", {"'self'"}},
      {"form-action", {"'self'"}},
  };
}

void insert_after(std::vector<std::string>& sources, const std::string& anchor,
                  std::initializer_list<const char*> added) {
  auto it = std::find(sources.begin(), sources.end(), anchor);
  it = it == sources.end() ? sources.end() : it + 1;
  sources.insert(it, added.begin(), added.end());
}

}  // namespace

std::string https_origin(const std::string& host) { return "https://" + host; }

std::string site_origin() {
  return https_origin(build_options::kSiteHost) + build_options::kServicePortSuffix;
}

std::string api_origin() {
  return https_origin(build_options::kApiHost) + build_options::kServicePortSuffix;
}

std::vector<std::string> connect_sources(const std::string& site, const std::string& api,
                                         const std::string& port) {
  std::vector<std::string> connect = {"'self'", https_origin(site) + port,
                                      "https://*." + site + port, "wss://" + site + port,
                                      "wss://*." + site + port};
  // The site's origin and its wildcard cover the site and every host below it;
  // any other API host must be named.
  const std::string below_site = "." + site;
  const bool covered = api == site || (api.size() > below_site.size() &&
                                       api.compare(api.size() - below_site.size(),
                                                   std::string::npos, below_site) == 0);
  if (!covered) connect.insert(connect.begin() + 1, https_origin(api) + port);
  return connect;
}

std::string production_csp() { return join_policy(production_directives()); }

std::string development_csp() {
  auto directives = production_directives();
  for (auto& d : directives) {
    if (d.name == "img-src")
      insert_after(d.sources, "data:", {"http://localhost:*", "http://127.0.0.1:*"});
    if (d.name == "connect-src")
      insert_after(
          d.sources, "'self'",
          {"http://localhost:*", "http://127.0.0.1:*", "ws://localhost:*", "ws://127.0.0.1:*"});
  }
  return join_policy(directives);
}

platform::Json updater_config() {
  // nlohmann::json keeps keys sorted, which is also their configured order.
  return {
      {"endpoints", {site_origin() + "/downloads/masaustu/latest.json"}},
      {"pubkey", build_options::kUpdaterPubkey},
      {"windows", {{"installMode", "quiet"}}},
  };
}

platform::Image make_default_window_icon() {
  // A grey "M" on white, fully opaque.
  static const char* rows[16] = {
      "................", "................", "..##........##..", "..###......###..",
      "..####....####..", "..##.##..##.##..", "..##..####..##..", "..##...##...##..",
      "..##........##..", "..##........##..", "..##........##..", "..##........##..",
      "..##........##..", "..##........##..", "................", "................",
  };
  platform::Image icon;
  icon.width = 16;
  icon.height = 16;
  icon.rgba.reserve(16 * 16 * 4);
  for (const char* row : rows) {
    for (int x = 0; x < 16; ++x) {
      uint8_t v = row[x] == '#' ? 0x5A : 0xFF;
      icon.rgba.insert(icon.rgba.end(), {v, v, v, 0xFF});
    }
  }
  return icon;
}

std::unique_ptr<AppContext> build_app_context() {
  auto context = std::make_unique<AppContext>();
  AppConfig& c = context->config;
  c.product_name = kProductName;
  c.main_binary_name = kMainBinaryName;
  c.version = kVersion;
  c.identifier = kIdentifier;
  c.csp = production_csp();
  c.dev_csp = development_csp();
  c.dev_url = "http://localhost:8890/";
  c.frontend_dist = "../renderer/out";
  c.bundle_icons = {"icons/icon.ico"};
  c.plugins = platform::Json::object();
  c.plugins["updater"] = updater_config();

  context->package_info = PackageInfo{"Movark", SemVer{1, 0, 21}, "Movark",
                                      "Movark Masaustu Yonetim Uygulamasi", "movark-desktop"};
  context->default_window_icon = make_default_window_icon();
  context->assets = std::make_shared<const EmbeddedAssetStore>(embedded_files(), c.csp);
  context->permission_manifests.emplace("__app-acl__", app_acl_manifest());
  context->command_grants = resolved_command_grants();
  return context;
}

}  // namespace movark::config
