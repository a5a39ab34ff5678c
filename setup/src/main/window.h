#pragma once
// The set-up hook: opens the program's one window from its window entry.

#include "platform/core/app.h"
#include "setup/config/setup_context.h"

namespace movark::setup {

// Builds the window of the first window entry. Its webview keeps its data in
// the folder the backend was given (setup_main: movark-setup-webview in the
// private temporary folder). When the window is gone the program ends with
// code 0: nothing else holds it open.
platform::Result<void> create_setup_window(platform::App& app, const AppConfig& config);

}  // namespace movark::setup
