#pragma once
// The setup program's window road, once the front found a webview: the
// configuration on its own thread, the application and its event loop.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/core/app.h"
#include "platform/os/stderr_sink.h"
#include "setup/config/setup_context.h"
#include "setup/src/main/commands.h"

namespace movark::setup {

inline constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;
inline constexpr int kExitFatal = 101;

// Name of the webview's data folder inside the private temporary folder
// (platform::os::PrivateTempDir with kPrivateTempPrefix).
inline constexpr char kWebviewFolder[] = "movark-setup-webview";

struct WindowParts {
  // The real backend, keeping the webview's data in `webview_dir`; nowhere on
  // disk when it is missing.
  std::function<platform::Result<std::unique_ptr<platform::Backend>>(
      const std::optional<std::filesystem::path>& webview_dir)>
      make_backend;
  std::span<const uint8_t> package;
  std::shared_ptr<platform::os::ErrorSink> errors;
};

// Registers what the setup program registers: its scheme, grant, icon,
// set-up hook and command dispatcher, whose package goes into `temp_folder`.
void configure_setup(platform::Builder& builder, const AppContext& context,
                     std::shared_ptr<InstallSlot> slot, std::span<const uint8_t> package,
                     const std::filesystem::path& temp_folder);

// Answers the process's exit code: 0 for every ordinary end, 101 for a fatal
// failure (after a line on the error sink). A private temporary folder made
// for this run is removed before it answers; the webview then keeps nothing
// on disk, since the engine's processes may still write after that.
int setup_window_main(const WindowParts& parts);

}  // namespace movark::setup
