#include "setup/src/main/window.h"

namespace movark::setup {

platform::Result<void> create_setup_window(platform::App& app, const AppConfig& config) {
  if (config.windows.empty()) return platform::make_error("no window configured");
  auto window = app.create_window(window_options(config.windows.front()));
  if (!window) return platform::make_error(window.error());
  (*window)->on_window_event([](platform::Window& w, const platform::WindowEvent& event) {
    if (event.kind == platform::WindowEventKind::Destroyed) w.app().exit(0);
  });
  return {};
}

}  // namespace movark::setup
