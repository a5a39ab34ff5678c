#pragma once
// The compiled-in configuration of the desktop program. Built once at start,
// read-only afterwards; host names and the updater key come from the build.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/config/command_grants.h"
#include "platform/core/types.h"

namespace movark::config {

class EmbeddedAssetStore;

struct AppConfig {
  std::string product_name;
  std::string main_binary_name;
  std::string version;
  std::string identifier;
  std::string csp;
  std::string dev_csp;
  std::string dev_url;
  std::string frontend_dist;
  std::vector<platform::Json> windows;  // none: the shell creates its windows in code
  std::vector<std::string> bundle_icons;
  platform::Json plugins;  // plug-in name → settings; only "updater"
};

struct SemVer {
  uint64_t major = 0;
  uint64_t minor = 0;
  uint64_t patch = 0;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct AppContext {
  AppConfig config;
  PackageInfo package_info;
  platform::Image default_window_icon;
  std::shared_ptr<const EmbeddedAssetStore> assets;
  std::map<std::string, PermissionManifest> permission_manifests;
  std::map<std::string, std::vector<CommandGrant>> command_grants;
};

// Constants of the program that are not read from AppConfig.
inline constexpr const char* kVersion = "1.0.21";
inline constexpr const char* kProductName = "Movark";
inline constexpr const char* kIdentifier = "com.movark.desktop";
// The installed program's file name; the installer package installs and
// records it under this name.
inline constexpr const char* kMainBinaryName = "Movark";
inline constexpr const char* kScheme = "zozavaza";

// "https://<host>" for a configured service host.
std::string https_origin(const std::string& host);
// The service's site and API origins, with the service port when it is not 443.
std::string site_origin();
std::string api_origin();
// The connect-src sources: the site, its subdomains over https and wss, and
// the API host when the site's wildcard does not cover it; `port` is the
// service port suffix (empty for 443).
std::vector<std::string> connect_sources(const std::string& site, const std::string& api,
                                         const std::string& port = "");
std::string production_csp();
std::string development_csp();
platform::Json updater_config();
platform::Image make_default_window_icon();

std::unique_ptr<AppContext> build_app_context();

}  // namespace movark::config
