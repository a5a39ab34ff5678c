#pragma once
// The notification-area icon: its menu with a status header, page shortcuts,
// the widget, settings, the update check and quit, and the handlers that
// bring the main window forward before telling its page what to show. Quit
// is only here: closing a window merely hides it.

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/src/tray/icons.h"
#include "desktop/src/tray/labels.h"
#include "platform/core/app.h"
#include "platform/core/result.h"

namespace movark::tray {

enum class TrayStatus : uint8_t { Running = 0, Offline = 1, SignedOut = 2 };

inline constexpr const char* kTrayId = "main";
inline constexpr const char* kTrayTooltip = "Movark";
inline constexpr const char* kHeaderId = "header";
inline constexpr const char* kNavigateEvent = "desktop:navigate";
inline constexpr const char* kOpenSettingsEvent = "desktop:open-settings";
inline constexpr const char* kCheckUpdatesEvent = "desktop:check-updates";

// One ordinary menu item: its id, the label field it shows and its glyph.
struct IconRow {
  const char* id;
  Glyph glyph;
};
// In menu-state order.
extern const std::array<IconRow, 8> ICONS;

// Page shortcut key → the panel's page id; the menu id is "page:" + key.
struct TrayPage {
  const char* key;
  const char* page_id;
};
extern const std::array<TrayPage, 3> TRAY_PAGES;

// Created once by build_tray; lives until the process ends. The mutex guards
// labels, dark and status only, and is held just to copy or set them.
struct TrayState {
  std::vector<std::string> items;  // menu ids in ICONS order (the native handles)
  std::string header = kHeaderId;

  std::mutex mutex;
  TrayLabels labels;
  bool dark = false;
  TrayStatus status = TrayStatus::SignedOut;
};

// The header text of a status: label field 8 + status.
const std::string& status_text(const TrayLabels& labels, TrayStatus status);
platform::Image status_icon(TrayStatus status);

const std::string& tray_label_for(const TrayLabels& labels, const std::string& menu_id);
// Nothing for an id outside ICONS.
std::optional<platform::Image> menu_icon_for(const std::string& menu_id, bool dark);
platform::MenuItem make_tray_menu_item(const IconRow& row, const TrayLabels& labels, bool dark);
// The first entry with that id; any other id is a programming error ("ICONS id").
const std::string& find_menu_item(const std::vector<std::string>& items, const std::string& id);

// The set-up step (UI thread): saved texts and theme, the state, the menu and
// the icon. Fails, and with it start-up, when the tray icon cannot be built.
platform::Result<void> build_tray(platform::App& app);

// Handlers (UI thread).
void on_tray_icon_event(platform::App& app, platform::TrayEventKind event);
void on_tray_menu_event(platform::App& app, const std::string& menu_id);

// Shows, un-minimises and focuses the window "main", in that order, when it exists.
void show_main_window(platform::App& app);
void emit_navigate(platform::App& app, const std::string& page_id);

}  // namespace movark::tray
