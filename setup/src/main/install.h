#pragma once
// The silent install and its check against the per-user uninstall entry.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/core/result.h"
#include "platform/os/process.h"

namespace movark::setup {

// The version of the desktop program inside the carried package.
inline constexpr char kExpectedAppVersion[] = "1.0.21";
inline constexpr char kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Movark";

// One text value of the uninstall entry, with every double quote at its start
// and end removed; nothing when the value is missing, not a text, or 2,048
// UTF-16 units long or longer.
std::optional<std::string> read_uninstall_value(const std::string& name);

// InstallLocation joined with MainBinaryName; nothing when either is missing.
// Does not look at the file system.
std::optional<std::filesystem::path> installed_app_path();

// Writes the package into the private folder `folder`, runs it with "/S",
// waits for it, and checks that the uninstall entry names version 1.0.21 and
// an existing regular file. Blocks for the whole install; a cancelled wait
// (the program is ending) answers an error and leaves the package running.
//
// The package file is removed as soon as the package has been started (or
// failed to start): a running program keeps its image, so nothing is left
// behind even when this program ends before the package does.
platform::Result<void> run_silent_install(std::span<const uint8_t> package,
                                          const std::filesystem::path& folder,
                                          const platform::os::WaitCancel* cancel = nullptr);

// "None", or "Some(\"…\")" with the text escaped as a debug view shows it.
std::string debug_text(const std::optional<std::string>& value);

// "exit code: 3", or "exit code: 0xc0000005" when bit 31 is set.
std::string exit_code_text(uint32_t code);

}  // namespace movark::setup
