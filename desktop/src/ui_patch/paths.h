#pragma once
// Where the UI-patch store lives: the folder `ui` in the application-data
// directory (the per-user roaming data folder joined with the identifier).

#include <filesystem>
#include <string_view>

#include "platform/core/result.h"

namespace movark::ui_patch {

inline constexpr std::string_view kAppIdentifier = "com.movark.desktop";
inline constexpr std::string_view kUiFolder = "ui";

// The path of the folder `ui`, or "app_data_dir okunamadı: " + why the
// application-data directory cannot be resolved. Does not create the folder.
platform::Result<std::filesystem::path> ui_dir();

// The same under a given application-data directory.
std::filesystem::path ui_dir_in(const std::filesystem::path& app_data_dir);

}  // namespace movark::ui_patch
