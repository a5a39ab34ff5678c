/*
 * Builds the set of framework command keys that one window may call, written as
 * "plugin:<module>|<command>", from per-module default command lists plus three window commands
 * for a page that draws its own title bar. The keys are computed once, sorted byte-wise, and
 * shared by every call. setup_acl starts a fresh ACL in OwnCommandsOpen mode and grants each key
 * to "main".
 */
#include "setup/config/command_grants.h"

#include <algorithm>

namespace movark::setup {

namespace {

// Names point at string literals, so the table stays valid for the whole program.
struct Module {
  const char* name;
  std::vector<const char*> commands;
};

// Default sets of the core modules, by module.
const std::vector<Module>& default_sets() {
  // A function-local static, built on first use and then reused.
  static const std::vector<Module> modules = {
      // The module's query of the framework's own version is platform_version here.
      {"app",
       {"bundle_type", "platform_version", "identifier", "name", "register_listener",
        "remove_listener", "supports_multiple_windows", "version"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"}},
      {"resources", {"close"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
        "set_title", "set_tooltip", "set_visible"}},
      {"webview",
       {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window",
       {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
        "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
        "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
        "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
        "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
        "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
        "scale_factor",       "scene_identifier",   "theme",           "title"}},
  };
  return modules;
}

// Beyond the default sets: what the frameless page needs for its own title bar.
constexpr const char* kTitleBarCommands[] = {"close", "minimize", "start_dragging"};

}  // namespace

const std::vector<std::string>& granted_framework_commands() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> out;
    for (const auto& module : default_sets())
      for (const char* command : module.commands)
        out.push_back(std::string("plugin:") + module.name + "|" + command);
    for (const char* command : kTitleBarCommands)
      out.push_back(std::string("plugin:window|") + command);
    // The order is byte-wise, so "plugin:app|bundle_type" comes first. There are 95 keys in all:
    // 92 from the module lists and 3 title-bar commands.
    std::sort(out.begin(), out.end());
    return out;
  }();
  return keys;
}

// Each call returns a new Acl. Its grants hold exactly the keys above, each given to "main".
platform::Acl setup_acl() {
  platform::Acl acl;
  acl.mode = platform::Acl::Mode::OwnCommandsOpen;
  for (const auto& key : granted_framework_commands()) acl.grants[key] = {"main"};
  return acl;
}

}  // namespace movark::setup
