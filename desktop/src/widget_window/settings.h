#pragma once
// What the widget remembers across restarts (widget.json): where the user
// left it, whether it is pinned on top, whether it was open, its theme and
// title. Memory is authoritative; the file follows every change, and moves
// are saved once, 400 ms after the last one.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/app.h"
#include "platform/os/opener.h"

namespace movark::widget_window {

inline constexpr std::chrono::milliseconds kMoveSaveDelay{400};

struct WidgetSettings {
  std::optional<int32_t> x;  // outer left edge, physical pixels
  std::optional<int32_t> y;  // outer top edge, physical pixels
  bool pinned = false;
  bool visible = false;
  bool dark = false;
  std::optional<std::string> title;
  bool operator==(const WidgetSettings&) const = default;
};

// Registered by restore_widget; lives until the process ends. `settings` is
// held only to copy or set fields, never across window or file work.
struct WidgetState {
  std::mutex mutex;
  WidgetSettings settings;
  // One more for every move; a delayed save runs only if no later move came.
  std::atomic<uint64_t> save_generation{0};
  // For the widget window's navigation guards; fixed at registration.
  std::shared_ptr<platform::os::Opener> opener;

  WidgetSettings copy() {
    std::lock_guard lock(mutex);
    return settings;
  }
};

std::optional<std::filesystem::path> widget_settings_path(const platform::App& app);
// Strict reader: an object (unknown keys skipped, a known key twice refused)
// or the six values as an array; nothing for anything invalid.
std::optional<WidgetSettings> parse_widget_settings(std::string_view text);
// Compact JSON in field order, absent values as null.
std::string serialize_widget_settings(const WidgetSettings& settings);

// Defaults for a missing, unreadable or invalid file.
WidgetSettings load_widget_settings(const platform::App& app);
// Writes the current settings; failures are ignored. UI thread.
void save_widget_settings(platform::App& app);
// A move of the widget window: remembered at once, saved by a timer on the
// UI thread kMoveSaveDelay after the last move. UI thread.
void record_widget_move(platform::App& app, int32_t x, int32_t y);
// The timer's body: saves when no later move has happened.
void widget_save_debounce(platform::App& app, uint64_t generation);

}  // namespace movark::widget_window
