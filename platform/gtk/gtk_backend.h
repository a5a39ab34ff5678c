#pragma once
// The real backend: GTK 3 windows with one WebKitGTK 4.1 web view each, a
// GtkStatusIcon tray, notifications through the session's notification service.
// Only this header is for programs; it names no GTK type.
//
// Mapping of the window facilities that Linux lacks:
// - overlay icon (a taskbar badge): X11 taskbars have none; the icon is kept
//   and otherwise ignored.
// - drop shadow of an undecorated window: drawn by the compositor if at all;
//   the option is accepted and ignored.
// - browser accelerator keys: WebKitGTK has almost none of its own, so turning
//   them off is a no-op that succeeds.
// - minimizable / maximizable: GTK 3 offers no switch; only closable maps
//   (gtk_window_set_deletable).
// - theme: the process-wide GTK "prefer dark theme" setting.

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/core/backend.h"
#include "platform/core/result.h"

namespace platform::gtk {

struct GtkBackendOptions {
  // WebDriver automation (WebKitWebDriver). Only on an explicit request: an
  // automation-enabled program can be driven by any local process.
  bool automation = false;
  // Test builds only: a PEM server certificate accepted for host "localhost"
  // although no system CA vouches for it.
  std::optional<std::filesystem::path> localhost_tls_certificate;
  // The web views' data and cache folders ("data" and "cache" inside it)
  // instead of the ones under the application's data folder.
  std::optional<std::filesystem::path> webview_data_dir;
  // Nothing kept on disk at all, for a program whose folders go when it
  // ends: the engine's processes outlive its last call and may still write.
  bool ephemeral_webview_data = false;
};

// Initialises GTK on the calling thread, which becomes the UI thread. Fails
// when there is no display.
Result<std::unique_ptr<Backend>> make_gtk_backend(GtkBackendOptions options = {});

}  // namespace platform::gtk
