#pragma once
// tray_set_labels: the page keeps the tray, the widget window and the native
// menus in step with its language, theme and connection state.

#include <optional>
#include <string>

#include "desktop/src/tray/labels.h"
#include "desktop/src/tray/tray.h"
#include "platform/core/app.h"
#include "platform/core/result.h"

namespace movark::tray {

// The argument `payload`: the twelve label keys at the top level, plus
// `status` and `theme`. Unrecognised status or theme texts count as absent.
struct TrayUpdate {
  TrayLabels labels;                     // as read, not yet cleaned
  std::optional<TrayStatus> status;      // "running", "offline", "signedOut"
  std::optional<platform::Theme> theme;  // "dark", "light"
};

// An object whose present label keys hold strings and whose `status` and
// `theme` are strings or null; the error is the reader's reason.
platform::Result<TrayUpdate> read_tray_update(const platform::Json& payload);

// The command body (UI thread). Always answers null.
platform::Json tray_set_labels(platform::App& app, const TrayUpdate& update);

}  // namespace movark::tray
