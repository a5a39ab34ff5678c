/*
 * Turns off the browser context menu and shortcuts on a window's web view and installs the
 * permission handler. apply_webview_settings queues that work on the backend, and
 * on_permission_requested later decides each request from the frame's origin.
 */
#include "desktop/src/main/webview_settings.h"

#include "desktop/config/app_context.h"
#include "platform/core/acl.h"

namespace movark::shell {

namespace {

void configure_webview(platform::App& app, platform::Window& window) {
  auto& err = app.error_sink();
  auto& native = window.native();
  // Each setting is tried on its own: a failure is logged, and the remaining settings are still
  // attempted.
  if (auto r = native.set_context_menu_enabled(false); !r)
    err.write_line("[webview-settings] sağ tık menüsü kapatılamadı: " + r.error());
  if (auto r = native.set_browser_accelerator_keys_enabled(false); !r)
    err.write_line("[webview-settings] kısayollar kapatılamadı: " + r.error());
  if (auto r = native.set_permission_handler(on_permission_requested); !r)
    err.write_line("[webview-settings] izin işleyicisi kurulamadı: " + r.error());
}

}  // namespace

void apply_webview_settings(platform::App& app, const std::string& window_label) {
  // The window is looked up by label inside the task because the task runs later and the window
  // may be gone by then. app is captured by reference, so it must outlive the queued task.
  app.backend().post([&app, window_label] {
    platform::Window* window = app.get_window(window_label);
    if (!window) {
      app.error_sink().write_line("[webview-settings] with_webview başarısız: window `" +
                                  window_label + "` not found");
      return;
    }
    configure_webview(app, *window);
  });
}

platform::PermissionDecision on_permission_requested(platform::PermissionKind kind,
                                                     const std::string& frame_url) {
  // Only the program's own scheme: http(s)://zozavaza.localhost is never served
  // by the program here, so it gets neither the clipboard nor the camera.
  const bool own = platform::is_own_origin(frame_url, config::kScheme);
  // A ClipboardRead from another origin gets Default, not Deny, and is left to the engine; every
  // other kind of request gets Default.
  switch (kind) {
    case platform::PermissionKind::ClipboardRead:
      return own ? platform::PermissionDecision::Allow : platform::PermissionDecision::Default;
    case platform::PermissionKind::UserMedia:
      return own ? platform::PermissionDecision::Allow : platform::PermissionDecision::Deny;
    default:
      return platform::PermissionDecision::Default;
  }
}

}  // namespace movark::shell
