/*
 * Drives the widget window from the shared WidgetState. restore_widget registers the loaded
 * settings and reopens the window if it was visible. show_widget creates the window on first use,
 * with options from the stored settings and a position from choose_widget_position. Hiding, close
 * requests and the pinned command update the state and then save it. Outside quitting, a close
 * request only hides the window, while moves reach the file through the debounced
 * record_widget_move.
 */
#include "desktop/src/widget_window/widget.h"

#include "desktop/src/main/crash_page.h"
#include "desktop/src/main/guards.h"
#include "desktop/src/main/lifecycle.h"
#include "desktop/src/main/webview_settings.h"

namespace movark::widget_window {

using platform::App;
using platform::Json;

Json write_pinned_reply(bool pinned) { return Json{{"pinned", pinned}}; }

platform::Result<void> restore_widget(App& app, const common::ShellServices& services) {
  auto state = std::make_shared<WidgetState>();
  state->settings = load_widget_settings(app);
  state->opener = services.opener;
  // visible is read while the state is still private, before manage shares it.
  const bool visible = state->settings.visible;
  app.manage(state);
  if (visible) show_widget(app);
  return {};
}

std::optional<platform::PhysicalPosition> choose_widget_position(
    std::optional<int32_t> x, std::optional<int32_t> y,
    const std::vector<platform::Monitor>& monitors, std::optional<platform::Rect> work_area,
    platform::PhysicalSize size) {
  // A saved corner is kept only if it lies on some monitor at least kEdgeMargin inside the right
  // and bottom edges. The 64-bit sums keep mx + mw from overflowing. For a 1920x1080 monitor at
  // 0,0, x may be at most 1879 and y at most 1039.
  if (x && y) {
    const int64_t px = *x, py = *y;
    for (const auto& m : monitors) {
      const int64_t mx = m.bounds.position.x, my = m.bounds.position.y;
      const int64_t mw = m.bounds.size.width, mh = m.bounds.size.height;
      if (mx <= px && px < mx + mw - kEdgeMargin && my <= py && py < my + mh - kEdgeMargin)
        return platform::PhysicalPosition{*x, *y};
    }
  }
  // The fallback is kCornerInset in from the work area's bottom-right corner. A 1920x1040 area at
  // 0,0 with a 300x196 window gives 1604, 828.
  if (work_area) {
    return platform::PhysicalPosition{
        work_area->position.x + work_area->size.width - size.width - kCornerInset,
        work_area->position.y + work_area->size.height - size.height - kCornerInset};
  }
  return std::nullopt;
}

namespace {

platform::WindowOptions widget_options(const WidgetSettings& s,
                                       std::shared_ptr<platform::os::Opener> opener) {
  platform::WindowOptions o;
  o.label = kWidgetLabel;
  o.url = kWidgetUrl;
  o.crash_page_url = shell::crash_page_url(kWidgetUrl);
  o.title = s.title.value_or(kDefaultTitle);
  o.inner_size = {kWidgetWidth, kWidgetHeight};
  o.resizable = false;
  o.minimizable = false;
  o.maximizable = false;
  o.decorations = false;
  o.shadow = true;
  o.skip_taskbar = true;
  o.visible = false;  // shown after placement
  o.focused = false;
  o.always_on_top = s.pinned;
  // dark chooses both the theme and the background colour, while pinned becomes always-on-top.
  o.theme = s.dark ? platform::Theme::Dark : platform::Theme::Light;
  o.background_color = s.dark ? kDarkBackground : kLightBackground;
  // With an opener, navigation and new-window decisions go to the shell guards, which use that
  // opener.
  if (opener) {
    o.on_navigation = [opener](const std::string& url) {
      return shell::on_navigation_request(url, *opener);
    };
    o.on_new_window = [opener](const std::string& url) {
      return shell::on_new_window_request(url, *opener);
    };
  } else {
    // No opener without the widget state: own pages only, no new windows.
    o.on_navigation = [](const std::string& url) {
      return url == "about:blank" || shell::is_internal_url(url);
    };
    o.on_new_window = [](const std::string&) { return false; };
  }
  return o;
}

// Only the flag changes here, and callers save afterwards. Without registered state nothing
// happens.
void set_visible_flag(App& app, bool visible) {
  if (auto state = app.try_state<WidgetState>()) {
    std::lock_guard lock(state->mutex);
    state->settings.visible = visible;
  }
}

}  // namespace

void show_widget(App& app) {
  // An existing window is only shown again; its options, position and event handler stay as first
  // set.
  if (platform::Window* existing = app.get_window(kWidgetLabel)) {
    existing->show();
  } else {
    auto state = app.try_state<WidgetState>();
    const WidgetSettings stored = state ? state->copy() : WidgetSettings{};
    // Without state, defaults are used and there is no opener, which selects the restrictive
    // handlers in widget_options.
    auto built = app.create_window(widget_options(stored, state ? state->opener : nullptr));
    if (!built) return;  // the next show tries again
    platform::Window& window = **built;
    shell::apply_webview_settings(app, window.label());

    platform::PhysicalSize size = window.outer_size();
    // A non-positive outer size is replaced by the nominal size, so placement still has a usable
    // size.
    if (size.width <= 0 || size.height <= 0) size = {kWidgetWidth, kWidgetHeight};
    std::optional<platform::Rect> work_area;
    if (auto primary = app.primary_monitor()) work_area = primary->work_area;
    if (auto at = choose_widget_position(stored.x, stored.y, app.monitors(), work_area, size))
      window.set_position(*at);

    // The handler is set before show, so moves and close requests are seen from the start.
    window.on_window_event([&app](platform::Window& w, const platform::WindowEvent& e) {
      on_widget_window_event(app, w, e);
    });
    window.show();
  }
  // Reached only when a window exists, since a failed creation returned above and left the flag
  // and the file untouched.
  set_visible_flag(app, true);
  save_widget_settings(app);
}

void hide_widget(App& app) {
  if (platform::Window* w = app.get_window(kWidgetLabel)) w->hide();
  set_visible_flag(app, false);
  save_widget_settings(app);
}

void toggle_widget(App& app) {
  platform::Window* w = app.get_window(kWidgetLabel);
  // An absent window and a hidden one both go to show_widget.
  if (w && w->is_visible()) {
    hide_widget(app);
  } else {
    show_widget(app);
  }
}

void on_widget_window_event(App& app, platform::Window& window,
                            const platform::WindowEvent& event) {
  switch (event.kind) {
    case platform::WindowEventKind::Moved:
      record_widget_move(app, event.position.x, event.position.y);
      break;
    case platform::WindowEventKind::CloseRequested: {
      auto lifecycle = app.try_state<shell::AppLifecycle>();
      // When quitting, the window closes without touching the flag or the file. A widget open at
      // quit keeps its saved visible flag and reopens on the next start.
      if (lifecycle && lifecycle->quitting.load()) break;  // closes with the program
      // Otherwise the close is cancelled and turned into a hide, with the same flag and save steps
      // as hide_widget.
      if (event.close) event.close->prevent();
      window.hide();
      set_visible_flag(app, false);
      save_widget_settings(app);
      break;
    }
    default:
      break;
  }
}

Json widget_toggle(App& app) {
  toggle_widget(app);
  return nullptr;
}

Json widget_hide(App& app) {
  hide_widget(app);
  return nullptr;
}

Json widget_status(App& app) {
  auto state = app.try_state<WidgetState>();
  // Reports false when no state is registered.
  return write_pinned_reply(state ? state->copy().pinned : false);
}

Json widget_set_pinned(App& app, bool pinned) {
  // The window, then the state, then the file are updated. With no window yet, the flag still
  // takes effect through widget_options when the window is next created.
  if (platform::Window* w = app.get_window(kWidgetLabel)) w->set_always_on_top(pinned);
  if (auto state = app.try_state<WidgetState>()) {
    std::lock_guard lock(state->mutex);
    state->settings.pinned = pinned;
  }
  save_widget_settings(app);
  return write_pinned_reply(pinned);
}

}  // namespace movark::widget_window
