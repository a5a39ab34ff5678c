/*
 * Finds the folder `ui`: ui_dir joins the roaming application-data folder with the identifier and
 * reports why it cannot be resolved, while ui_dir_in only appends the folder name.
 */
#include "desktop/src/ui_patch/paths.h"

#include "platform/os/known_folders.h"

namespace movark::ui_patch {

platform::Result<std::filesystem::path> ui_dir() {
  auto roaming = platform::os::roaming_app_data();
  if (!roaming) return platform::make_error("app_data_dir okunamadı: " + roaming.error());
  return ui_dir_in(*roaming / kAppIdentifier);
}

std::filesystem::path ui_dir_in(const std::filesystem::path& app_data_dir) {
  return app_data_dir / kUiFolder;
}

}  // namespace movark::ui_patch
