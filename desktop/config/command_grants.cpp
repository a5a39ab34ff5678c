#include "desktop/config/command_grants.h"

#include <algorithm>

namespace movark::config {

const std::vector<std::string>& app_command_names() {
  static const std::vector<std::string> names = {
      "app_platform",        "app_set_badge",           "app_set_zoom",
      "app_version",         "auth_clear",              "auth_get",
      "auth_logout",         "auth_refresh",            "auth_set",
      "desktop_update_check", "desktop_update_download", "desktop_update_install",
      "device_label",        "release_control_apply",   "shell_open_external",
      "tray_set_labels",     "ui_patch_activate",       "ui_patch_confirm",
      "ui_patch_log",        "ui_patch_prepare",        "ui_patch_put_object",
      "ui_patch_rollback",   "ui_patch_status",         "widget_hide",
      "widget_open_main",    "widget_set_pinned",       "widget_status",
      "widget_toggle",
  };
  return names;
}

std::string permission_identifier(const std::string& prefix, const std::string& command) {
  std::string id = command;
  std::replace(id.begin(), id.end(), '_', '-');
  return prefix + "-" + id;
}

PermissionManifest app_acl_manifest() {
  PermissionManifest manifest;
  for (const auto& name : app_command_names()) {
    Permission allow{permission_identifier("allow", name), {name}, {}};
    Permission deny{permission_identifier("deny", name), {}, {name}};
    manifest.permissions.emplace(allow.identifier, allow);
    manifest.permissions.emplace(deny.identifier, deny);
  }
  return manifest;
}

namespace {

// What each window's grant set allows. `auth_clear` is in no set: every call is refused.
const std::vector<std::string> kMainOnly = {
    "app_platform",
    "app_set_badge",
    "app_set_zoom",
    "app_version",
    "auth_get",
    "auth_logout",
    "auth_refresh",
    "auth_set",
    "desktop_update_check",
    "desktop_update_download",
    "desktop_update_install",
    "device_label",
    "release_control_apply",
    "shell_open_external",
    "tray_set_labels",
    "ui_patch_activate",
    "ui_patch_confirm",
    "ui_patch_log",
    "ui_patch_prepare",
    "ui_patch_put_object",
    "ui_patch_rollback",
    "ui_patch_status",
    "widget_toggle",
    "plugin:window|minimize",
    "plugin:window|toggle_maximize",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_maximized",
    "plugin:window|close",
    "plugin:notification|is_permission_granted",
    "plugin:notification|request_permission",
    "plugin:notification|notify",
    "plugin:process|restart",
};
const std::vector<std::string> kWidgetOnly = {
    "widget_hide",
    "widget_open_main",
    "widget_set_pinned",
    "widget_status",
};
const std::vector<std::string> kBoth = {
    "plugin:event|emit",   "plugin:event|emit_to",           "plugin:event|listen",
    "plugin:event|unlisten", "plugin:window|start_dragging",
};

}  // namespace

std::map<std::string, std::vector<CommandGrant>> resolved_command_grants() {
  std::map<std::string, std::vector<CommandGrant>> grants;
  auto grant = [&](const std::string& command, const char* window) {
    grants[command].push_back(CommandGrant{true, {window}, {}});
  };
  for (const auto& c : kMainOnly) grant(c, "main");
  for (const auto& c : kWidgetOnly) grant(c, "widget");
  for (const auto& c : kBoth) {
    grant(c, "main");
    grant(c, "widget");
  }
  return grants;
}

platform::Acl to_platform_acl(const std::map<std::string, std::vector<CommandGrant>>& grants) {
  platform::Acl acl;
  acl.mode = platform::Acl::Mode::Manifest;
  for (const auto& [command, list] : grants) {
    for (const auto& g : list) {
      if (!g.local) continue;
      for (const auto& w : g.windows) acl.grants[command].push_back(w);
    }
  }
  return acl;
}

}  // namespace movark::config
