#pragma once
// UTC stamps ("generatedAt") and the floors that keep an older signed document
// from being accepted again. Stamps are compared as bytes, never as times.
//
// Stamp: YYYY-MM-DDTHH:MM:SSZ or YYYY-MM-DDTHH:MM:SS.<digits>Z, ASCII digits,
// nothing before or after; no field is range-checked.
// Floor file: one stamp, no line end; surrounding white space is ignored when
// read; missing, unreadable or malformed counts as no floor.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/fs.h"

namespace movark::ui_patch {

inline constexpr std::string_view kManifestFloorFile = "manifest-floor";

// The same text when it is a stamp, else none.
std::optional<std::string> parse_utc_stamp(std::string_view text);

// No stamp or a malformed one: false. No floor or a malformed one: true.
// Otherwise true when stamp >= floor byte by byte.
bool stamp_at_least(std::optional<std::string_view> stamp, std::optional<std::string_view> floor);

// Any floor file (the UI manifest's, the release-control document's).
std::optional<std::string> read_floor_file(const std::filesystem::path& file);
// Writes `stamp` when it is byte-wise greater than the stored floor (or there
// is none). The file is replaced atomically so a crash can never leave a torn
// floor behind; a write failure is ignored and the old floor stays.
void raise_floor_file(const std::filesystem::path& file, std::string_view stamp,
                      const platform::os::FsFaults* faults = nullptr);

// `manifest-floor` in the folder `ui`.
std::optional<std::string> read_manifest_floor(const std::filesystem::path& ui_folder);
void raise_manifest_floor(const std::filesystem::path& ui_folder, std::string_view stamp,
                          const platform::os::FsFaults* faults = nullptr);

}  // namespace movark::ui_patch
