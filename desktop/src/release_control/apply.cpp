#include "desktop/src/release_control/apply.h"

#include <memory>
#include <mutex>
#include <shared_mutex>

#include "desktop/src/common/utf8.h"

namespace movark::release_control {

bool ui_patch_allowed(const ReleaseControl* control, std::string_view frontend_hash) {
  if (control == nullptr) return true;
  if (!control->uiPatch.enabled) return false;
  for (const std::string& entry : control->uiPatch.blockedHashes) {
    if (common::trim_unicode_space(entry) == frontend_hash) return false;
  }
  return true;
}

bool ui_patch_allowed(const ControlState& state, std::string_view frontend_hash) {
  std::shared_ptr<const ReleaseControl> control;
  {
    std::shared_lock read(state.lock);
    control = state.control;
  }
  return ui_patch_allowed(control.get(), frontend_hash);
}

}  // namespace movark::release_control
