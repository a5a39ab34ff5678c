#pragma once
// The setup program's window part: the window road (the GTK backend, the
// application, its event loop) in a shared module of its own. The front
// (movark_setup) loads it only once a webview can start, so that on a machine
// without WebKitGTK the front still runs and takes its fallback.
//
// The front and the window part each carry their own copy of the platform
// core: no platform object crosses between them, only the package's bytes
// going in and the process's exit code coming out.

#include <cstddef>
#include <cstdint>

#include "platform/core/result.h"

namespace movark::setup {

// The module's one entry, a plain C function: runs the whole window road and
// answers the process's exit code (0, or 101 for a fatal failure).
using WindowPartEntry = int (*)(const uint8_t* package, std::size_t package_size);
inline constexpr char kWindowEntrySymbol[] = "movark_setup_window_main";

// The window part carried inside this program, loaded from memory (nothing
// is written to disk); an error when it or a library it needs cannot load.
platform::Result<WindowPartEntry> load_carried_window_part();

}  // namespace movark::setup
