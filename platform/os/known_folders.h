#pragma once
// The per-user roaming application-data folder. On this platform it is
// $XDG_DATA_HOME, or ~/.local/share when that is unset or not absolute
// (the XDG base-directory rule).

#include <filesystem>

#include "platform/core/result.h"

namespace platform::os {

Result<std::filesystem::path> roaming_app_data();

}  // namespace platform::os
