#pragma once
// The window grant of the setup page: which of the framework's operations the
// window "main" may call. The program's own five commands need none (the
// permission layer lets its own pages call them).

#include <string>
#include <vector>

#include "platform/core/acl.h"

namespace movark::setup {

// The 95 granted keys ("plugin:<module>|<command>"), sorted by their bytes:
// the default sets of the nine core modules, plus window close, minimize and
// start_dragging.
const std::vector<std::string>& granted_framework_commands();

// The permission table: every granted key for the window "main" only, own
// commands open to the program's own pages.
platform::Acl setup_acl();

}  // namespace movark::setup
