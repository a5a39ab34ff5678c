#pragma once
// The set-up hook: opens the program's one window from its window entry.

#include <memory>

#include "platform/core/app.h"
#include "setup/config/setup_context.h"
#include "setup/src/main/commands.h"
#include "setup/src/main/page_watch.h"

namespace movark::setup {

// Builds the window of the first window entry. Its webview keeps its data in
// the folder the backend was given (setup_main: movark-setup-webview in the
// private temporary folder). When the window is gone the program ends with
// code 0: nothing else holds it open. While an install in `slot` runs, a
// close request is refused (ending would hide the install's end, not stop
// it); when the page's process ends, `watch` decides what the window shows.
platform::Result<void> create_setup_window(platform::App& app, const AppConfig& config,
                                           std::shared_ptr<const InstallSlot> slot,
                                           std::shared_ptr<PageWatch> watch);

}  // namespace movark::setup
