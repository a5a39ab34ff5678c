#pragma once
// The release-control state shared by the managed-state registry and the
// version comparator of the updater plug-in (both hold the same instance).

#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>

namespace movark::release_control {

struct ReleaseControl;  // the signed document, defined with its reader

struct ControlState {
  // Guards every field below; held only for copies and swaps.
  mutable std::shared_mutex lock;
  std::shared_ptr<const ReleaseControl> control;  // null: no document applied
  std::optional<std::string> updater_error;       // the comparator's last refusal
  uint8_t install_bucket = 0;                     // 0 to 99
  // An install id drawn when `install-id` could not be written: kept for the
  // rest of the run so the bucket does not change from one apply to the next.
  std::optional<std::string> unsaved_install_id;
};

}  // namespace movark::release_control
