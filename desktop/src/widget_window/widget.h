#pragma once
// The widget: a small frameless window "widget" with a business summary,
// created lazily, hidden rather than closed, reopened where it was left,
// and its four commands. Everything here runs on the UI thread.

#include <cstdint>

#include "desktop/src/common/services.h"
#include "desktop/src/widget_window/settings.h"
#include "platform/core/app.h"
#include "platform/core/result.h"

namespace movark::widget_window {

inline constexpr const char* kWidgetLabel = "widget";
inline constexpr const char* kWidgetUrl = "zozavaza://localhost/widget.html";
inline constexpr const char* kDefaultTitle = "Movark İşletmem";
inline constexpr int kWidgetWidth = 300;
inline constexpr int kWidgetHeight = 196;
// A saved corner must lie this far inside a monitor's right and bottom edges.
inline constexpr int kEdgeMargin = 40;
// The default corner's distance from the primary work area's right and bottom.
inline constexpr int kCornerInset = 16;
inline constexpr platform::Rgba kDarkBackground{13, 13, 13, 255};
inline constexpr platform::Rgba kLightBackground{255, 255, 255, 255};

struct PinnedReply {
  bool pinned = false;
};
platform::Json write_pinned_reply(bool pinned);

// The last set-up step: registers WidgetState (one registered earlier stays)
// and reopens the widget when it was visible. Never fails.
platform::Result<void> restore_widget(platform::App& app, const common::ShellServices& services);

// Where the window goes: the saved corner when it passes the margin test on
// some monitor, else the bottom-right corner of the primary work area, else
// nothing (the platform's choice stands).
std::optional<platform::PhysicalPosition> choose_widget_position(
    std::optional<int32_t> x, std::optional<int32_t> y,
    const std::vector<platform::Monitor>& monitors, std::optional<platform::Rect> primary_work_area,
    platform::PhysicalSize window_size);

void show_widget(platform::App& app);
void hide_widget(platform::App& app);
void toggle_widget(platform::App& app);
void on_widget_window_event(platform::App& app, platform::Window& window,
                            const platform::WindowEvent& event);

// Commands; their answers never report a failure.
platform::Json widget_toggle(platform::App& app);
platform::Json widget_hide(platform::App& app);
platform::Json widget_status(platform::App& app);
platform::Json widget_set_pinned(platform::App& app, bool pinned);

}  // namespace movark::widget_window
