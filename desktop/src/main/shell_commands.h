#pragma once
// The shell's own commands. Each runs on the UI thread inside the dispatcher.

#include <cstdint>
#include <string>

#include "platform/core/app.h"
#include "platform/core/result.h"
#include "platform/os/opener.h"

namespace movark::shell {

inline constexpr const char* kZoomOutOfRange = "zoom factor out of range";
inline constexpr double kMinZoom = 0.5;
inline constexpr double kMaxZoom = 3.0;

// Hands an allowed outside link to the opener and waits for its report.
// {"ok":true} when the handler started; {"ok":false} when the URL is not
// allowed or the opener failed (the failure itself is dropped).
platform::Json shell_open_external(const std::string& url, platform::os::Opener& opener);

// Sets the overlay badge of the main window for `count` (0 removes it).
// Without a main window nothing happens.
void app_set_badge(platform::App& app, uint64_t count);

// Sets the zoom of the calling window's web view; 0.5 to 3.0, both included.
platform::Result<void> app_set_zoom(platform::Window& window, double factor);

std::string app_version();
// The operating-system family the program was built for: a constant.
std::string app_platform();

// Brings the main window forward and, for a known page id, tells its page
// to switch to that page ("widget:navigate").
void widget_open_main(platform::App& app, const std::string& page_id);

}  // namespace movark::shell
