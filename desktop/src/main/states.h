#pragma once
// The five managed states that start-up registers, in this order:
// AuthState, AppLifecycle, ControlState, UiPatchState, UpdateSlot.

#include "desktop/src/app_update/update_slot.h"
#include "desktop/src/main/lifecycle.h"
#include "desktop/src/release_control/control_state.h"
#include "desktop/src/ui_patch/ui_patch_state.h"

namespace movark::shell {

// AuthState belongs to the session store (desktop/src/auth_store/auth_state.h).
// Until that module is in the tree, start-up registers this empty stand-in in
// its place. SWITCH: replace the alias with movark::auth_store::AuthState and
// delete the stand-in once the session store lands.
namespace pending_session_store {
struct AuthState {};
}  // namespace pending_session_store
using AuthState = pending_session_store::AuthState;

using app_update::UpdateSlot;
using release_control::ControlState;
using ui_patch::UiPatchState;

}  // namespace movark::shell
