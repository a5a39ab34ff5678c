#pragma once
// The front of the setup program: the webview probe, then either the window
// part or the fallback. It links no toolkit, so it runs on a machine without
// WebKitGTK, where the window part cannot load.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/core/result.h"
#include "setup/src/main/window_part.h"

namespace movark::setup {

struct FrontParts {
  // Answers the webview runtime's version, or an error when none can start.
  std::function<platform::Result<std::string>()> probe_webview;
  // Loads the window part; asked only after the probe succeeded.
  std::function<platform::Result<WindowPartEntry>()> load_window_part;
  std::span<const uint8_t> package;
};

// Answers the process's exit code. Without a webview, or with a window part
// that cannot load, the package starts interactively and the answer is 0,
// without a message; otherwise the window part's own code.
int setup_front(const FrontParts& parts);

}  // namespace movark::setup
