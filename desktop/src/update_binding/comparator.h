#pragma once
// The program's version comparator for the updater: a release is offered only
// when every platform signature passes the release-signature rules and the
// release-control document in force allows it (blocked versions, minimum
// version, staged rollout by install bucket).
//
// Runs on the updater's check, on an async worker, while the event-loop
// thread may apply a document: it holds ControlState's write lock (to record
// a refusal) or its read lock (to decide), never both, and neither while it
// verifies signatures.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "desktop/src/release_control/control_state.h"
#include "desktop/src/release_control/document.h"
#include "desktop/src/update_binding/semver.h"
#include "platform/plugins/updater.h"

namespace movark::update_binding {

inline constexpr const char* kNoSignatures = "sürümde imza yok";

// A release as the comparator sees it: its version and the signature text of
// one entry or of every platform entry (platform name, signature).
struct ReleaseCandidate {
  SemVer version;
  std::variant<std::string, std::vector<std::pair<std::string, std::string>>> signatures;
};

// Steps 3 and 4: whether the rules of `control` (none: no document in force)
// offer `release` to an install in `bucket` running `current`.
bool release_allowed(const SemVer& current, const SemVer& release,
                     const release_control::ReleaseControl* control, uint8_t bucket);

// The whole decision; a signature refusal is recorded in `updater_error`.
bool release_version_comparator(const SemVer& current, const ReleaseCandidate& release,
                                const std::string& pubkey, release_control::ControlState& state);

// The hook given to the updater: reads both version texts (a text that is not
// a version fails the check with the reader's description) and decides.
std::function<platform::Result<bool>(const std::string&, const platform::plugins::Release&)>
make_updater_comparator(std::string pubkey, std::shared_ptr<release_control::ControlState> state);

}  // namespace movark::update_binding
