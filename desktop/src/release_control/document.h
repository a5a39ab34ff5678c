#pragma once
// The signed release-control document and its strict reader.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace movark::release_control {

// The UI-patch kill switch under `uiPatch`.
struct UiPatchControl {
  bool enabled = true;
  std::vector<std::string> blockedHashes;  // kept as written; compared trimmed
};

// Member order is the order of the array form.
struct ReleaseControl {
  uint32_t schema = 0;
  std::optional<std::string> minVersion;
  std::vector<std::string> blockedVersions;  // kept as written; compared trimmed
  uint8_t rolloutPercent = 100;              // as given; the comparator caps at 100
  UiPatchControl uiPatch;
  std::optional<std::string> generatedAt;
};

// Reads a document text strictly: unknown or repeated keys and wrong types
// refuse the whole document; the array form is accepted. The error is the
// JSON reader's description.
platform::Result<ReleaseControl> read_release_control(std::string_view text);

}  // namespace movark::release_control
