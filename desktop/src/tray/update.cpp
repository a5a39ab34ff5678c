/*
 * Turns the page's tray payload into a TrayUpdate and applies it to the shell theme, the widget
 * window and the native tray menu. read_tray_update checks the JSON and fills labels over the
 * defaults. tray_set_labels cleans the labels and applies the theme, then updates the widget
 * settings and TrayState, each under its own mutex. Settings files are written after the locks are
 * released, and only when something they hold changed.
 */
#include "desktop/src/tray/update.h"

#include "desktop/src/common/args.h"
#include "desktop/src/main/lifecycle.h"
#include "desktop/src/widget_window/widget.h"

namespace movark::tray {

using platform::App;
using platform::Json;

platform::Result<TrayUpdate> read_tray_update(const Json& payload) {
  if (!payload.is_object())
    return platform::make_error(common::type_mismatch(payload, "struct TrayUpdate"));
  TrayUpdate out;
  // Labels start from the defaults, so keys missing from the payload keep their default text; keys
  // that are neither labels nor status or theme are ignored.
  out.labels = default_tray_labels();
  for (const auto& [key, value] : payload.items()) {
    if (auto index = tray_labels_field(key)) {
      if (!value.is_string())
        return platform::make_error(common::type_mismatch(value, "a string") + " at key `" + key +
                                    "`");
      out.labels.field(*index) = value.get<std::string>();
    } else if (key == "status" || key == "theme") {
      // A null status or theme leaves the field empty, as does a string matching none of the texts
      // below: {"status": "busy"} yields no status rather than an error.
      if (value.is_null()) continue;
      if (!value.is_string())
        return platform::make_error(common::type_mismatch(value, "a string") + " at key `" + key +
                                    "`");
      const auto& text = value.get_ref<const std::string&>();
      if (key == "status") {
        if (text == "running") out.status = TrayStatus::Running;
        if (text == "offline") out.status = TrayStatus::Offline;
        if (text == "signedOut") out.status = TrayStatus::SignedOut;
      } else {
        if (text == "dark") out.theme = platform::Theme::Dark;
        if (text == "light") out.theme = platform::Theme::Light;
      }
    }
  }
  return out;
}

namespace {

// Decides under the widget mutex whether the title or theme differs, then saves and restyles the
// window outside the lock. Without a theme the stored dark flag is kept and the colours follow it.
void update_widget(App& app, const TrayLabels& labels, std::optional<platform::Theme> theme) {
  auto state = app.try_state<widget_window::WidgetState>();
  if (!state) return;
  bool changed = false;
  bool dark = false;
  {
    std::lock_guard lock(state->mutex);
    auto& s = state->settings;
    const bool theme_differs = theme && (*theme == platform::Theme::Dark) != s.dark;
    changed = theme_differs || !s.title || *s.title != labels.widgetTitle;
    if (theme) s.dark = *theme == platform::Theme::Dark;
    s.title = labels.widgetTitle;
    dark = s.dark;
  }
  if (!changed) return;
  widget_window::save_widget_settings(app);
  platform::Window* w = app.get_window(widget_window::kWidgetLabel);
  if (!w) return;
  w->set_title(labels.widgetTitle);
  w->set_theme(dark ? platform::Theme::Dark : platform::Theme::Light);
  const platform::Rgba color =
      dark ? widget_window::kDarkBackground : widget_window::kLightBackground;
  if (w->set_background_color(color)) (void)w->set_webview_background_color(color);
}

}  // namespace

Json tray_set_labels(App& app, const TrayUpdate& update) {
  const TrayLabels labels = sanitize_tray_labels(update.labels);
  if (update.theme) shell::apply_theme(app, *update.theme);

  update_widget(app, labels, update.theme);

  auto state = app.try_state<TrayState>();
  if (!state) return nullptr;
  std::optional<std::pair<TrayLabels, std::string>> to_write;
  {
    std::lock_guard lock(state->mutex);
    bool changed = false;
    bool theme_changed = false;
    // A theme change replaces the labels and forces a write even when the labels are equal;
    // otherwise a write is needed only if the cleaned labels differ.
    if (update.theme && (*update.theme == platform::Theme::Dark) != state->dark) {
      state->labels = labels;
      state->dark = *update.theme == platform::Theme::Dark;
      theme_changed = changed = true;
    } else {
      changed = !(labels == state->labels);
      state->labels = labels;
    }
    // Status reaches the menu but never marks the state changed, so it is not part of the saved
    // tray file.
    if (update.status) state->status = *update.status;

    // Menu calls are UI-thread model updates, not window or file work.
    if (platform::NativeTray* tray = app.tray()) {
      (void)tray->set_item_text(state->header, status_text(state->labels, state->status));
      (void)tray->set_item_icon(state->header, status_icon(state->status));
      for (const auto& id : state->items) {
        (void)tray->set_item_text(id, tray_label_for(state->labels, id));
        // Item icons depend only on the theme, so they are redrawn only when it changed; texts are
        // always refreshed.
        if (theme_changed) (void)tray->set_item_icon(id, menu_icon_for(id, state->dark));
      }
    }
    if (changed) to_write.emplace(state->labels, state->dark ? "dark" : "light");
  }
  // The labels were copied while locked, so the file write runs without holding the tray mutex.
  if (to_write) write_saved_tray(app, to_write->first, to_write->second);
  return nullptr;
}

}  // namespace movark::tray
