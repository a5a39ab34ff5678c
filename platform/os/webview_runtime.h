#pragma once
// Whether a webview can start here: the stand-in for asking the WebView2
// loader for the installed runtime's version.
//
// On this platform the runtime is WebKitGTK 4.1. It is available when its
// library loads (its version is then read from it) and a display is
// reachable: the Wayland socket named by $WAYLAND_DISPLAY, or the local X
// server named by $DISPLAY (its socket /tmp/.X11-unix/X<n>, abstract or on
// disk). A $DISPLAY naming another host is taken as reachable without a
// connection attempt.

#include <string>

#include "platform/core/result.h"

namespace platform::os {

// The runtime's version ("2.44.3"), or why none is available.
Result<std::string> available_webview_version();

}  // namespace platform::os
