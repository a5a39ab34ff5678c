#pragma once
// The twelve translatable tray texts, their cleaning rule, and tray.json: the
// last texts and theme the page sent, so the next start speaks the user's
// language before the page has loaded.

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/app.h"
#include "platform/core/result.h"
#include "platform/core/types.h"

namespace movark::tray {

inline constexpr std::size_t kLabelCount = 12;
inline constexpr std::size_t kMaxLabelCodePoints = 48;

// Field order is the JSON key order, the array order and the field index.
struct TrayLabels {
  std::string orders;
  std::string appointments;
  std::string messages;
  std::string checkUpdates;
  std::string quit;
  std::string open;
  std::string widget;
  std::string settings;
  std::string statusRunning;
  std::string statusOffline;
  std::string statusSignedOut;
  std::string widgetTitle;

  std::string& field(std::size_t index);
  const std::string& field(std::size_t index) const;
  bool operator==(const TrayLabels&) const = default;
};

// The JSON key of each field, in field order.
extern const std::array<const char*, kLabelCount> kLabelKeys;

struct SavedTray {
  TrayLabels labels;
  std::optional<std::string> theme;  // "dark" or "light" when acted on
};

TrayLabels default_tray_labels();
// Exact, case-sensitive key match.
std::optional<std::size_t> tray_labels_field(const std::string& key);
// Control characters removed, Unicode white space trimmed; empty or longer
// than 48 code points gives `fallback`. `value` must be valid UTF-8.
std::string sanitize_label(const std::string& value, const std::string& fallback);
TrayLabels sanitize_tray_labels(const TrayLabels& labels);

std::optional<std::filesystem::path> tray_settings_path(const platform::App& app);
// The `labels` value: an object (unknown keys skipped, a known key twice
// refused when the text was parsed keeping repeats) or an array of at most
// twelve strings. Missing fields take their defaults; the result is not yet
// cleaned.
platform::Result<TrayLabels> read_tray_labels(const platform::Json& value);
// Defaults and no theme for a missing, unreadable or invalid file.
SavedTray load_saved_tray(const platform::App& app);
// Compact JSON, keys in field order, non-ASCII as UTF-8.
std::string serialize_saved_tray(const TrayLabels& labels, const std::string& theme);
// Writes tray.json whole; failures are ignored (the tray works from memory).
void write_saved_tray(const platform::App& app, const TrayLabels& labels, const std::string& theme);

}  // namespace movark::tray
