#pragma once
// The release-control files in the application-data directory and the checks
// a document passes before it is applied:
//   release-control.json      the last accepted document, byte for byte
//   release-control.json.sig  its signature text, trimmed
//   release-control-floor     the newest accepted generatedAt (only rises)
//   install-id                32 characters naming this install (rollout bucket)
// Everything here runs on the event-loop thread and takes no lock of its own
// except ControlState's, briefly, for the unsaved install id.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/src/release_control/control_state.h"
#include "desktop/src/release_control/document.h"
#include "platform/core/result.h"
#include "platform/os/fs.h"

namespace movark::release_control {

inline constexpr std::string_view kDocumentFile = "release-control.json";
inline constexpr std::string_view kSignatureFile = "release-control.json.sig";
inline constexpr std::string_view kDocumentTwin = "release-control.part";
inline constexpr std::string_view kSignatureTwin = "release-control.json.part";
inline constexpr std::string_view kFloorFile = "release-control-floor";
inline constexpr std::string_view kInstallIdFile = "install-id";
inline constexpr std::string_view kUnknownInstallId = "unknown";
inline constexpr std::size_t kInstallIdLength = 32;

// What the release-control functions read from outside their arguments.
struct ReleaseControlEnv {
  // The application-data directory; none when it cannot be resolved (every
  // file step is then skipped and the install id is "unknown").
  std::optional<std::filesystem::path> data_dir;
  // The updater key text from the configuration; none: nothing verifies.
  std::optional<std::string> pubkey;
  // Draws a fresh 32-character install id; empty: the system clock, the
  // process id and the data directory, hashed.
  std::function<std::string(const std::filesystem::path& data_dir)> draw_install_id;
  const platform::os::FsFaults* faults = nullptr;  // tests fail single file steps
};

// Signature, reading, schema and the stamp against the floor, in this order;
// the error is the text the page or the log shows. Writes nothing.
platform::Result<ReleaseControl> verify_release_control(const ReleaseControlEnv& env,
                                                        std::string_view document,
                                                        std::string_view signature);

struct StoredPaths {
  std::filesystem::path document;
  std::filesystem::path signature;
};
std::optional<StoredPaths> release_control_paths(const ReleaseControlEnv& env);

// The floor as a valid stamp, or none (missing, unreadable or not a stamp).
std::optional<std::string> read_release_control_floor(const ReleaseControlEnv& env);
// Writes `stamp` when it is byte-wise greater than the floor (or there is no
// valid floor). Replaced atomically; a failure is ignored.
void raise_release_control_floor(const ReleaseControlEnv& env, std::string_view stamp);

// Stores the signature (trimmed) and then the document, each atomically. When
// either write fails both files are deleted and the error is returned.
platform::Result<void> store_release_control(const ReleaseControlEnv& env,
                                             std::string_view document, std::string_view signature);
// Deletes the document and then its signature, ignoring failures.
void remove_stored_release_control(const ReleaseControlEnv& env);

// The install id (from `install-id`, else the id kept in `state`, else a new
// one, which is then written) and its bucket, 0 to 99.
std::string install_id(const ReleaseControlEnv& env, ControlState& state);
uint8_t bucket_of_install_id(std::string_view id);
uint8_t compute_install_bucket(const ReleaseControlEnv& env, ControlState& state);

}  // namespace movark::release_control
