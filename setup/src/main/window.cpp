/*
 * Builds the one window from the first window entry and ties it to the install slot and the page
 * watch. Close requests are refused while the slot reports a running install. The window's
 * destruction exits the application with code 0. When the page's process ends, the watch decides
 * what happens next.
 */
#include "setup/src/main/window.h"

namespace movark::setup {

platform::Result<void> create_setup_window(platform::App& app, const AppConfig& config,
                                           std::shared_ptr<const InstallSlot> slot,
                                           std::shared_ptr<PageWatch> watch) {
  if (config.windows.empty()) return platform::make_error("no window configured");
  auto window = app.create_window(window_options(config.windows.front()));
  if (!window) return platform::make_error(window.error());
  (*window)->on_window_event([slot](platform::Window& w, const platform::WindowEvent& event) {
    if (event.kind == platform::WindowEventKind::CloseRequested && slot->running())
      event.close->prevent();
    if (event.kind == platform::WindowEventKind::Destroyed) w.app().exit(0);
  });
  (*window)->on_page_process_ended(
      [slot, watch](platform::Window& w) { return watch->page_process_ended(w, *slot); });
  return {};
}

}  // namespace movark::setup
