#pragma once
// The set-up hook: runs once on the UI thread when the event loop is ready.
// It restores what was saved, checks the stored UI patch and release-control
// document, then opens the main window, the tray and the widget, in that order.

#include <span>
#include <string_view>

#include "desktop/src/common/services.h"
#include "platform/core/app.h"
#include "platform/core/result.h"

namespace movark::shell {

using common::ShellServices;

inline constexpr const char* kMainLabel = "main";
inline constexpr const char* kMainUrl = "zozavaza://localhost/index.html";
inline constexpr const char* kMainTitle = "Movark";

// One step of the hook. A failing step ends the hook (and the program) at once;
// steps whose failures must not stop start-up handle them inside.
struct SetupStep {
  std::string_view name;
  platform::Result<void> (*run)(platform::App& app, const ShellServices& services);
};

// The steps, in order.
std::span<const SetupStep> setup_steps();

platform::Result<void> setup_app(platform::App& app, const ShellServices& services);

// The window options of the main window, guards bound to `services`.
platform::WindowOptions main_window_options(const ShellServices& services);

// Builds the main window; its error is the framework's window-build error.
platform::Result<void> create_main_window(platform::App& app, const ShellServices& services);

}  // namespace movark::shell
