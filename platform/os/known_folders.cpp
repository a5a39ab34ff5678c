/*
 * Resolves the per-user data folder. An absolute XDG_DATA_HOME wins; otherwise HOME, or the
 * password entry when HOME is unset or relative, gets .local/share appended.
 */
#include "platform/os/known_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform::os {

Result<std::filesystem::path> roaming_app_data() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
    return std::filesystem::path(xdg);
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    struct passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  if (!home || home[0] != '/') return make_error("no home folder for the current user");
  return std::filesystem::path(home) / ".local" / "share";
}

}  // namespace platform::os
