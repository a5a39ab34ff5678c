#pragma once
// Putting a verified release-control document into force.

#include <string_view>

#include "desktop/src/release_control/control_state.h"
#include "desktop/src/release_control/document.h"

namespace movark::release_control {

// True when no document is given; false when the document switches UI patches
// off or lists `frontend_hash` (entries trimmed, the hash not) in `blockedHashes`.
bool ui_patch_allowed(const ReleaseControl* control, std::string_view frontend_hash);

// Reads `control` under the state's read lock. A poisoned lock cannot happen
// with std::shared_mutex, so this is the whole rule for the manifest check.
bool ui_patch_allowed(const ControlState& state, std::string_view frontend_hash);

}  // namespace movark::release_control
