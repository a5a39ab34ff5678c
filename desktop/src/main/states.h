#pragma once
// The five managed states that start-up registers, in this order:
// AuthState, AppLifecycle, ControlState, UiPatchState, UpdateSlot.

#include "desktop/src/app_update/update_slot.h"
#include "desktop/src/auth_store/auth_state.h"
#include "desktop/src/main/lifecycle.h"
#include "desktop/src/release_control/control_state.h"
#include "desktop/src/ui_patch/ui_patch_state.h"

namespace movark::shell {

using movark::AuthState;

using app_update::UpdateSlot;
using release_control::ControlState;
using ui_patch::UiPatchState;

}  // namespace movark::shell
