#pragma once
// The signed description of a UI patch and the one gate a manifest text must
// pass before anything is stored or served: signature, structure, limits,
// path safety, the server's kill switch, the local crash list and the floor.
// In memory the manifest keeps all six fields; the `files` map is sorted by
// key in byte order, and every check walks it in that order.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/result.h"
#include "platform/json/record.h"

namespace movark::release_control {
struct ControlState;
}

namespace movark::ui_patch {

inline constexpr std::string_view kProgramVersion = "1.0.21";
inline constexpr uint32_t kManifestSchema = 1;
inline constexpr std::size_t kMaxManifestFiles = 2000;
inline constexpr std::size_t kMaxPathBytes = 512;
inline constexpr uint64_t kMaxFileBytes = 33554432;    // 32 MiB
inline constexpr uint64_t kMaxPatchBytes = 134217728;  // 128 MiB, declared sizes summed

struct ManifestEntry {
  std::string sha256;  // 64 hexadecimal digits, lower-cased when read: the object's name
  uint64_t size = 0;   // declared size, used only for the limits
};

struct UiManifest {
  uint32_t schema = 0;
  std::string nativeVersion;
  std::string frontendHash;  // kept as written: the crash list and kill switch compare it exactly
  std::optional<std::string> generatedAt;
  std::string objectsBaseUrl;
  std::map<std::string, ManifestEntry> files;
};

// The reader's key maps ("schema", "nativeVersion", "frontendHash",
// "generatedAt", "objectsBaseUrl", "files"; "sha256", "size"). Unknown keys
// are skipped, a key given twice is refused, the array form is accepted.
const platform::json::RecordSpec& ui_manifest_field();
platform::Result<ManifestEntry> read_manifest_entry(const platform::json::Value& value);

// Reads a whole manifest text (blanks around the object allowed, nothing else
// after it). The error is the reader's description, naming field or position.
platform::Result<UiManifest> parse_ui_manifest(std::string_view text);

// Exactly 64 hexadecimal digits, either case.
bool is_hex_digest(std::string_view text);
// 1 to 512 bytes; no leading "/", no "\"; no part empty, ".", ".." or holding ":".
bool is_safe_path(std::string_view path);
// Begins with "https://" + site_host + "/", "http://localhost:" or
// "http://127.0.0.1:" (byte for byte), and carries no user info.
bool objects_base_url_allowed(std::string_view url, std::string_view site_host);

// The structural checks in their fixed order (schema, version, hash, file
// count, "index.html", objectsBaseUrl, each entry, total); the first failing
// one answers with its text.
platform::Result<void> check_ui_manifest(const UiManifest& manifest, std::string_view site_host);

// What load_ui_manifest reads besides the two texts.
struct ManifestGate {
  std::optional<std::string> pubkey;  // the updater key; none: patches are off
  // The release-control state; null when it is not registered (the kill switch is skipped).
  const release_control::ControlState* control = nullptr;
  // The folder `ui`, or "app_data_dir okunamadı: " + why not.
  platform::Result<std::filesystem::path> ui_folder =
      platform::make_error("app_data_dir okunamadı");
  std::string site_host;  // host of the updater endpoint, with ":port" when not 443
};

// The single gate: verifies, reads and checks a manifest text against its
// signature. Reads `blocked.json` and `manifest-floor`; writes and logs nothing.
platform::Result<UiManifest> load_ui_manifest(std::string_view manifest_text,
                                              std::string_view signature_text,
                                              const ManifestGate& gate);

// How the floor refusal shows an optional text: None, or Some("…") with
// quotation marks and backslashes escaped and control characters escaped.
std::string debug_optional_text(const std::optional<std::string>& text);

}  // namespace movark::ui_patch
