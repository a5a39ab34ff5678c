#pragma once
// The UI patch now served. Created empty at start-up; written by the start-up
// check, activation, rollback and the release-control kill switch; read by the
// scheme handler and the status command.

#include <memory>
#include <shared_mutex>

namespace movark::ui_patch {

struct UiManifest;  // the verified manifest, defined with its reader

struct UiPatchState {
  // Readers copy the pointer out under a shared lock; writers swap it.
  mutable std::shared_mutex active_lock;
  std::shared_ptr<const UiManifest> active;  // null: the embedded files are served
};

}  // namespace movark::ui_patch
