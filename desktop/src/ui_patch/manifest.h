#pragma once
// The signed description of a UI patch. In memory the manifest keeps all six
// fields; the `files` map is sorted by key in byte order.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace movark::ui_patch {

struct ManifestEntry {
  std::string sha256;  // 64 hexadecimal digits: the object's name and digest
  uint64_t size = 0;   // declared size, used only for the limits
};

struct UiManifest {
  uint32_t schema = 0;
  std::string nativeVersion;
  std::string frontendHash;
  std::optional<std::string> generatedAt;
  std::string objectsBaseUrl;
  std::map<std::string, ManifestEntry> files;
};

}  // namespace movark::ui_patch
