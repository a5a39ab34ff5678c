#include "desktop/src/main/lifecycle.h"

#include "platform/os/menu_theme.h"

namespace movark::shell {

void on_main_window_event(platform::Window& window, const platform::WindowEvent& event) {
  if (event.kind != platform::WindowEventKind::CloseRequested || !event.close) return;
  auto lifecycle = window.app().try_state<AppLifecycle>();
  // Registered at start-up, before any window exists.
  if (lifecycle && lifecycle->quitting.load()) return;
  event.close->prevent();
  // Hidden, the window comes back through the tray icon. When no tray host
  // shows the icon, that way is closed, so the window is only minimised.
  const platform::NativeTray* tray = window.app().tray();
  if (tray && tray->is_embedded()) {
    window.hide();
  } else {
    window.minimize();
  }
}

int menu_mode_for(platform::Theme theme) {
  const int value = theme == platform::Theme::Dark ? 1 : 0;
  return value ^ 3;
}

void apply_theme(platform::App& app, platform::Theme theme) {
  for (const auto& label : app.window_labels())
    if (platform::Window* w = app.get_window(label)) w->set_theme(theme);
  // Either facility may be missing on this system; a missing one is skipped.
  (void)platform::os::set_preferred_menu_mode(menu_mode_for(theme));
  (void)platform::os::flush_menu_themes();
}

}  // namespace movark::shell
