#pragma once
// The setup program's compiled-in configuration. It reads no configuration
// file: everything the application needs is assembled here once at start.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/acl.h"
#include "platform/core/types.h"
#include "platform/core/window.h"
#include "setup/config/page_store.h"

namespace movark::setup {

// The scheme and host that serve the page; calls from any other page are refused.
inline constexpr char kScheme[] = "movark-setup";

struct WindowEntry {
  std::string label;
  std::string page;  // served from the store as "/" + page
  std::string title;
  platform::Size inner_size;
  bool create_at_start = false;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool decorations = true;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowEntry> windows;
  std::string csp;
  std::string frontend_dist;
  bool global_script = false;  // the page bridge on the program's own pages
};

struct PackageInfo {
  std::string name;
  std::string version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct AppContext {
  AppConfig config;
  PackageInfo package_info;
  platform::Image default_window_icon;
  platform::Acl acl;
  std::shared_ptr<const PageStore> assets;
};

// The CSP of the page before the script hashes are added.
inline constexpr char kCsp[] =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self'";

// Builds the whole context from constants around `tables`.
AppContext generated_setup_context(const PageTables& tables);

// The window options of a window entry: every setting as the entry gives it.
platform::WindowOptions window_options(const WindowEntry& entry);

}  // namespace movark::setup
