#pragma once
// Closing a window only hides it until the user quits from the tray; the
// program then keeps running in the notification area.

#include <atomic>

#include "platform/core/app.h"

namespace movark::shell {

struct AppLifecycle {
  // Set only by the tray item quit, right before it ends the event loop;
  // never cleared. Atomic so the close handlers see it without a lock.
  std::atomic<bool> quitting{false};
};

// The main window's event handler: a close request hides the window unless
// the program is quitting (minimises it when no tray host shows the icon);
// every other event is ignored. UI thread.
void on_main_window_event(platform::Window& window, const platform::WindowEvent& event);

// The menu mode the native menus take for a theme (light 3, dark 2).
int menu_mode_for(platform::Theme theme);

// Switches every window and the native menus to `theme`. UI thread.
void apply_theme(platform::App& app, platform::Theme theme);

}  // namespace movark::shell
