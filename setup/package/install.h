#pragma once
// What the package does, in either mode: unpack the desktop program into the
// per-user program folder and write the uninstall entry.
//
// Program folder: <roaming_app_data()>/Movark ($XDG_DATA_HOME/Movark, or
// ~/.local/share/Movark), holding the executable under the desktop
// configuration's main binary name ("Movark").
// Uninstall entry (per-user registry stand-in), key
// Software\Microsoft\Windows\CurrentVersion\Uninstall\Movark: DisplayVersion
// "1.0.21", InstallLocation (the program folder), MainBinaryName.
// Every run appends one line to <roaming_app_data()>/movark-package.log:
//   <UTC time> pid=<pid> mode=<silent|interactive> result=<ok|cancelled|error: text>

#include <string>

#include "desktop/config/app_context.h"
#include "platform/core/result.h"

namespace movark::package {

inline constexpr char kVersion[] = "1.0.21";
inline constexpr const char* kMainBinaryName = config::kMainBinaryName;
inline constexpr char kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Movark";

// Reads the payload from this program's own file and installs it.
platform::Result<void> install_from_self();

void log_run(const std::string& mode, const std::string& result);

}  // namespace movark::package
