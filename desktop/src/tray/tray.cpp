/*
 * Builds the tray at start-up from the saved texts and theme, and routes its clicks. ICONS fixes
 * the order of the ordinary items. build_tray makes one MenuItem per row, keeps their ids in that
 * order in TrayState, and arranges them around the disabled status header and separators. Menu
 * clicks reach on_tray_menu_event, which matches the id against "open", the page shortcuts and the
 * remaining fixed ids; icon clicks reach on_tray_icon_event.
 */
#include "desktop/src/tray/tray.h"

#include <stdexcept>

#include "desktop/src/main/lifecycle.h"
#include "desktop/src/widget_window/widget.h"

namespace movark::tray {

using platform::App;
using platform::Json;

const std::array<IconRow, 8> ICONS = {{
    {"open", Glyph::Dashboard},
    {"page:orders", Glyph::ShoppingBag},
    {"page:appointments", Glyph::Calendar},
    {"page:messages", Glyph::SpeechBubble},
    {"widget", Glyph::Grid},
    {"settings", Glyph::Gear},
    {"check_updates", Glyph::Refresh},
    {"quit", Glyph::Power},
}};

const std::array<TrayPage, 3> TRAY_PAGES = {{
    {"orders", "siparisler"},
    {"appointments", "randevular"},
    {"messages", "mesajlar"},
}};

const std::string& status_text(const TrayLabels& labels, TrayStatus status) {
  // Running gives field 8 (statusRunning), Offline 9 and SignedOut 10, matching kLabelKeys.
  return labels.field(8 + static_cast<std::size_t>(status));
}

platform::Image status_icon(TrayStatus status) {
  // Drawn once: the images never change.
  static const std::array<platform::Image, 3> dots = {status_dot_image(kDotRunning),
                                                      status_dot_image(kDotOffline),
                                                      status_dot_image(kDotSignedOut)};
  // Indexed by the enum's value, so the array order must follow TrayStatus; the caller gets a
  // copy.
  return dots[static_cast<std::size_t>(status)];
}

const std::string& tray_label_for(const TrayLabels& labels, const std::string& id) {
  if (id == "open") return labels.open;
  if (id == "page:orders") return labels.orders;
  if (id == "page:appointments") return labels.appointments;
  if (id == "page:messages") return labels.messages;
  if (id == "widget") return labels.widget;
  if (id == "settings") return labels.settings;
  if (id == "check_updates") return labels.checkUpdates;
  // Any id not matched above, an unknown one included, gets the quit text.
  return labels.quit;
}

std::optional<platform::Image> menu_icon_for(const std::string& id, bool dark) {
  for (const auto& row : ICONS)
    if (id == row.id) return glyph_image(row.glyph, dark ? kDarkGlyph : kLightGlyph);
  return std::nullopt;
}

platform::MenuItem make_tray_menu_item(const IconRow& row, const TrayLabels& labels, bool dark) {
  platform::MenuItem item;
  item.id = row.id;
  item.text = tray_label_for(labels, row.id);
  item.enabled = true;
  item.icon = menu_icon_for(row.id, dark);
  return item;
}

const std::string& find_menu_item(const std::vector<std::string>& items, const std::string& id) {
  for (const auto& item : items)
    if (item == id) return item;
  // Reached only when an id is missing from items; build_tray asks only for ICONS ids and "page:"
  // plus TRAY_PAGES keys, all of which are in ICONS.
  throw std::logic_error("ICONS id");
}

namespace {

platform::MenuItem separator() {
  platform::MenuItem s;
  s.separator = true;
  return s;
}

}  // namespace

platform::Result<void> build_tray(App& app) {
  platform::Image icon = tray_icon_image();
  SavedTray saved = load_saved_tray(app);
  // Only "dark" changes the theme here; "light" or no saved theme applies nothing and keeps the
  // light glyphs.
  const bool dark = saved.theme == "dark";
  if (dark) shell::apply_theme(app, platform::Theme::Dark);
  // Every start begins signed out, so the header shows statusSignedOut and its dot.
  const TrayStatus status = TrayStatus::SignedOut;

  platform::MenuItem header;
  header.id = kHeaderId;
  header.text = status_text(saved.labels, status);
  header.enabled = false;
  header.icon = status_icon(status);

  std::vector<std::string> items;
  std::vector<platform::MenuItem> made;
  for (const auto& row : ICONS) {
    items.push_back(row.id);
    made.push_back(make_tray_menu_item(row, saved.labels, dark));
  }
  auto item = [&](const std::string& id) -> platform::MenuItem& {
    const std::string& found = find_menu_item(items, id);
    // find_menu_item returns a reference into items, so its distance from items.data() is the row
    // index shared with made: "widget" is the fifth row and maps to made[4].
    return made[static_cast<std::size_t>(&found - items.data())];
  };

  std::vector<platform::MenuItem> menu;
  menu.push_back(header);
  menu.push_back(separator());
  menu.push_back(item("open"));
  for (const auto& page : TRAY_PAGES) menu.push_back(item(std::string("page:") + page.key));
  menu.push_back(separator());
  menu.push_back(item("widget"));
  menu.push_back(item("settings"));
  menu.push_back(separator());
  menu.push_back(item("check_updates"));
  menu.push_back(separator());
  menu.push_back(item("quit"));

  auto state = std::make_shared<TrayState>();
  state->items = items;
  state->labels = saved.labels;
  state->dark = dark;
  state->status = status;
  app.manage(state);  // one registered earlier stays in place

  platform::TraySpec spec;
  spec.id = kTrayId;
  spec.tooltip = kTrayTooltip;
  spec.icon = std::move(icon);
  spec.menu = std::move(menu);
  // With the menu kept off the left button, a left click reaches on_tray_icon_event and shows the
  // main window.
  spec.menu_on_left_click = false;
  platform::TrayHandlers handlers;
  // Both handlers hold a reference to app, so app must outlive the tray.
  handlers.on_menu_item = [&app](const std::string& id) { on_tray_menu_event(app, id); };
  handlers.on_tray_event = [&app](platform::TrayEventKind e) { on_tray_icon_event(app, e); };
  auto tray = app.create_tray(spec, std::move(handlers));
  // The state is already registered when this failure is returned.
  if (!tray) return platform::make_error(tray.error());
  return {};
}

void show_main_window(App& app) {
  platform::Window* main = app.get_window("main");
  if (!main) return;
  main->show();
  main->unminimize();
  main->set_focus();
}

void emit_navigate(App& app, const std::string& page_id) {
  app.emit(kNavigateEvent, Json(page_id));
}

void on_tray_icon_event(App& app, platform::TrayEventKind event) {
  // Only left and double clicks act; any other kind does nothing.
  switch (event) {
    case platform::TrayEventKind::LeftClick:
    case platform::TrayEventKind::DoubleClick:
      show_main_window(app);
      break;
  }
}

void on_tray_menu_event(App& app, const std::string& id) {
  if (id == "open") {
    show_main_window(app);
    return;
  }
  for (const auto& page : TRAY_PAGES) {
    // For example, "page:orders" matches the key "orders" and navigates to "siparisler"; the
    // window is shown before the event is emitted.
    if (id == std::string("page:") + page.key) {
      show_main_window(app);
      emit_navigate(app, page.page_id);
      return;
    }
  }
  if (id == "widget") {
    widget_window::toggle_widget(app);
  } else if (id == "settings") {
    show_main_window(app);
    app.emit(kOpenSettingsEvent, Json(nullptr));
  } else if (id == "check_updates") {
    show_main_window(app);
    app.emit(kCheckUpdatesEvent, Json(nullptr));
  } else if (id == "quit") {
    // The flag is set before app.exit is called; without a registered AppLifecycle the exit still
    // happens.
    if (auto lifecycle = app.try_state<shell::AppLifecycle>()) lifecycle->quitting.store(true);
    app.exit(0);
  }
  // The disabled header and anything else: nothing.
}

}  // namespace movark::tray
