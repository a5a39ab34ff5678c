#pragma once
// The UI-patch store: the folder `ui` in the application-data directory.
//
//   objects/<sha256>   one file per object, named by its lower-case digest
//   pending            "<frontendHash>:<attempts>" while a patch is unconfirmed
//   active.json        the active manifest, byte for byte as activated
//   active.sig         its signature text, trimmed
//   blocked.json       compact sorted JSON array of crashed patches (at most 20)
//   manifest-floor     the newest accepted manifest stamp
//   last-error.log     the diagnostic log
//
// Every file is replaced through a temporary twin and a rename, so a torn
// write never leaves half a marker, manifest, signature or crash list behind.
// All routines take `faults`, through which tests fail any write, rename or
// removal. No routine here logs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "platform/os/fs.h"

namespace platform {
class App;
}

namespace movark::ui_patch {

struct UiPatchState;

inline constexpr std::string_view kObjectsFolder = "objects";
inline constexpr std::string_view kPendingFile = "pending";
inline constexpr std::string_view kActiveManifestFile = "active.json";
inline constexpr std::string_view kActiveSignatureFile = "active.sig";
inline constexpr std::string_view kBlockedFile = "blocked.json";
inline constexpr std::size_t kMaxBlockedHashes = 20;
inline constexpr uint64_t kMaxObjectFolderBytes = 268435456;  // 256 MiB

using platform::os::FsFaults;

// 64 lower-case hexadecimal characters.
std::string sha256_hex(std::string_view bytes);
// The digest of a file's content, read in pieces; none when it cannot be read.
std::optional<std::string> file_sha256_hex(const std::filesystem::path& file);

// The only way this module writes a file: temporary twin, flush, rename.
platform::Result<void> write_store_file(const std::filesystem::path& file, std::string_view bytes,
                                        const FsFaults* faults);

struct PendingMarker {
  std::string hash;       // 64 hexadecimal digits, as written
  uint32_t attempts = 0;  // starts counted since activation
};

// Trimmed; split at the first ":"; the hash must be 64 hexadecimal digits;
// attempts: decimal u32 with an optional "+", 0 when missing or not a number.
std::optional<PendingMarker> parse_pending_marker(std::string_view text);
// None also when `pending` is missing or unreadable.
std::optional<PendingMarker> read_pending_marker(const std::filesystem::path& ui_folder);

// The array in `blocked.json`; empty when missing, unreadable or not an array of texts.
std::set<std::string> load_blocked_hashes(const std::filesystem::path& ui_folder);
// The crash list after `hash` crashed: sorted, at most 20, always holding
// `hash` (when full, the others are trimmed to 19 in sort order).
std::vector<std::string> add_blocked_hash(std::set<std::string> blocked, const std::string& hash);

// Deletes `active.json`, `active.sig` and `pending`, in this order, ignoring
// failures. Leaves objects, the crash list, the floor and UiPatchState alone.
void remove_active_patch(const std::filesystem::path& ui_folder, const FsFaults* faults = nullptr);

// Sum of the sizes of the regular files directly in `folder` (symbolic links
// and folders count 0, unreadable entries are skipped); 0 when it cannot be listed.
uint64_t directory_size(const std::filesystem::path& folder);

// The names, in their order, that are not in `digests` (exact comparison).
std::vector<std::string> collect_unreferenced_objects(const std::vector<std::string>& names,
                                                      const std::set<std::string>& digests);

// Everything the start-up step reads.
struct BootInputs {
  platform::Result<std::filesystem::path> ui_folder = platform::make_error("app_data_dir okunamadı");
  std::optional<std::string> pubkey;
  UiPatchState* state = nullptr;
  const FsFaults* faults = nullptr;
};

// The UI-patch step of start-up, first in the set-up hook, before any window:
// the crash guard on `pending`, then the active patch verified and put into
// UiPatchState (or none). Never fails; logs nothing.
void boot_ui_patch(const BootInputs& inputs);
// The same for the running app: its folder `ui` and its UiPatchState.
void boot_ui_patch(platform::App& app, const std::optional<std::string>& pubkey);

}  // namespace movark::ui_patch
