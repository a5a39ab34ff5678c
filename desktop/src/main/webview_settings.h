#pragma once
// The pages should feel like a program: no browser context menu, no browser
// shortcuts, and clipboard reads without a prompt for the program's own pages.
// Failures only write one "[webview-settings] " line to standard error.

#include <string>

#include "platform/core/app.h"

namespace movark::shell {

// Queues the settings for the window's web view; they apply after the caller returns.
void apply_webview_settings(platform::App& app, const std::string& window_label);

// Clipboard reads and the camera are allowed for a frame whose document the
// program serves itself (zozavaza://localhost); the camera is refused to
// every other frame, the clipboard left to the engine's default (refused).
platform::PermissionDecision on_permission_requested(platform::PermissionKind kind,
                                                     const std::string& frame_url);

}  // namespace movark::shell
