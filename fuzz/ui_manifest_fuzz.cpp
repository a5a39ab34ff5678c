// libFuzzer target for the UI-manifest reader and its structural checks.
//
// Input: the manifest text. Whatever is read must keep the promises the
// store and the scheme handler rely on: entry digests are lower case, and a
// manifest that passes the checks has only safe paths, sizes within the
// limits and an allowed object address without user info.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/src/ui_patch/manifest.h"
#include "platform/url/url.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace movark::ui_patch;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto manifest = parse_ui_manifest(text);
  if (!manifest) {
    require(!manifest.error().empty());
    return 0;
  }
  for (const auto& [path, entry] : manifest->files)
    for (char c : entry.sha256) require(!(c >= 'A' && c <= 'Z'));

  if (!check_ui_manifest(*manifest, "movark.app")) return 0;
  require(manifest->schema == kManifestSchema);
  require(manifest->nativeVersion == kProgramVersion);
  require(is_hex_digest(manifest->frontendHash));
  require(!manifest->files.empty() && manifest->files.size() <= kMaxManifestFiles);
  require(manifest->files.contains("index.html"));
  uint64_t total = 0;
  for (const auto& [path, entry] : manifest->files) {
    require(is_safe_path(path));
    require(path.front() != '/' && path.find('\\') == std::string::npos);
    require(("/" + path + "/").find("/../") == std::string::npos);
    require(is_hex_digest(entry.sha256));
    require(entry.size <= kMaxFileBytes);
    total += entry.size;
  }
  require(total <= kMaxPatchBytes);
  auto url = platform::url::parse(manifest->objectsBaseUrl);
  require(!(url && url->has_credentials()));
  return 0;
}
