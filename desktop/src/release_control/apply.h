#pragma once
// Putting a verified release-control document into force: the rollout bucket,
// the blocked-version flag, the UI-patch kill switch and ControlState. Two
// roads lead here, the command `release_control_apply` and the start-up check
// `boot_release_control`; both run on the event-loop thread.
//
// Locks: UiPatchState's read lock only to copy the active hash, its write lock
// only to clear `active`, ControlState's write lock only to store bucket and
// document. Never two at once; none across file or log work.

#include <cstdint>
#include <string_view>

#include "desktop/src/release_control/control_state.h"
#include "desktop/src/release_control/document.h"
#include "desktop/src/release_control/store.h"
#include "platform/core/types.h"

namespace platform {
class App;
}
namespace movark::ui_patch {
struct UiPatchState;
}

namespace movark::release_control {

inline constexpr std::string_view kProgramVersion = "1.0.21";

// The running program's view: its data directory and the configured updater key.
ReleaseControlEnv release_control_env(const platform::App& app,
                                      const std::optional<std::string>& pubkey);

// True when no document is given; false when the document switches UI patches
// off or lists `frontend_hash` (entries trimmed, the hash not) in `blockedHashes`.
bool ui_patch_allowed(const ReleaseControl* control, std::string_view frontend_hash);

// The same with the document in force, read under the state's read lock.
bool ui_patch_allowed(const ControlState& state, std::string_view frontend_hash);

// The answer of `release_control_apply`; member order is the order on the wire.
struct ReleaseControlApplyResult {
  bool applied = true;
  uint8_t rolloutPercent = 100;  // as the document gives it, not capped
  uint8_t installBucket = 0;
  bool uiPatchEnabled = true;
  bool blocked = false;  // the running version is in blockedVersions
  bool uiPatchEvicted = false;
};
platform::Json to_json(const ReleaseControlApplyResult& result);

// Applies a verified document. Never fails.
ReleaseControlApplyResult apply_release_control(const ReleaseControlEnv& env,
                                                ControlState& control_state,
                                                ui_patch::UiPatchState& patch_state,
                                                const ReleaseControl& control);

// Body of the command: verify (the error is the rejection; nothing changes),
// raise the floor, store both texts, apply. Storage failures do not change
// the answer.
platform::Result<ReleaseControlApplyResult> release_control_apply(
    const ReleaseControlEnv& env, ControlState& control_state, ui_patch::UiPatchState& patch_state,
    std::string_view document, std::string_view signature);

// The start-up check, before the main window opens: stores this install's
// bucket, then re-verifies and applies the stored document. A stored document
// that no longer verifies is logged under "release-control" and deleted.
void boot_release_control(const ReleaseControlEnv& env, ControlState& control_state,
                          ui_patch::UiPatchState& patch_state);

}  // namespace movark::release_control
