/*
 * Both menu-theme calls fail at once with kMissingFacility and change nothing.
 */
#include "platform/os/menu_theme.h"

namespace platform::os {

Result<void> set_preferred_menu_mode(int) { return make_error(kMissingFacility); }

Result<void> flush_menu_themes() { return make_error(kMissingFacility); }

}  // namespace platform::os
