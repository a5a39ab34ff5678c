#pragma once
// A folder `ui` in a temporary application-data directory, one minisign key
// pair for the whole run, and manifests written and signed the way the
// service publishes them.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "desktop/src/release_control/control_state.h"
#include "desktop/src/ui_patch/commands.h"
#include "desktop/src/ui_patch/ui_patch_state.h"
#include "desktop/tests/support/minisign_fixture.h"
#include "platform/core/types.h"

namespace movark::testing {

// Made once per test program: minisign is slow enough to matter per test.
const MinisignKeyPair& shared_keys();

inline constexpr const char* kHashA = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
inline constexpr const char* kHashB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";

// A manifest as JSON; `text()` writes it compactly, `signed_by()` signs that text.
struct ManifestDoc {
  platform::Json json;

  // A valid manifest with "index.html" (and any files added) for `hash`.
  explicit ManifestDoc(std::string hash = kHashA, std::string stamp = "2025-03-01T10:00:00Z");
  // Adds a file whose object is `content`.
  ManifestDoc& file(const std::string& path, const std::string& content);
  ManifestDoc& entry(const std::string& path, const std::string& sha256, uint64_t size);
  std::string text() const;
  // The files' contents by digest, for storing their objects.
  std::map<std::string, std::string> objects;
};

// A temporary application-data directory with its folder `ui`.
class UiFolder {
 public:
  UiFolder();
  ~UiFolder();
  UiFolder(const UiFolder&) = delete;
  UiFolder& operator=(const UiFolder&) = delete;

  const std::filesystem::path& data() const { return data_; }
  std::filesystem::path ui() const { return data_ / "ui"; }
  std::filesystem::path objects() const { return ui() / "objects"; }

  // Writes each object of `doc` under its digest.
  void store_objects(const ManifestDoc& doc) const;
  void write(const std::string& name, const std::string& bytes) const;
  std::optional<std::string> read(const std::string& name) const;
  bool exists(const std::string& name) const;

  // Commands' environment over this folder, signed with shared_keys().
  ui_patch::UiPatchEnv env() const;

  ui_patch::UiPatchState state;
  release_control::ControlState control;
  platform::os::FsFaults faults;

 private:
  std::filesystem::path data_;
};

std::string read_text_file(const std::filesystem::path& path);

}  // namespace movark::testing
