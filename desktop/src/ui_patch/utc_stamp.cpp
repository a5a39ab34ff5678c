/*
 * Checks the shape of UTC stamps, compares them as bytes, and keeps floor files that only move
 * upward. parse_utc_stamp is the gate for the other routines: a malformed stamp makes
 * stamp_at_least refuse it, and a malformed floor reads as no floor, which lets raise_floor_file
 * overwrite it. The manifest-floor pair only binds these routines to the file in the folder `ui`.
 */
#include "desktop/src/ui_patch/utc_stamp.h"

#include "desktop/src/common/utf8.h"
#include "platform/os/fs.h"

namespace movark::ui_patch {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A floor is one short stamp; anything this large is not one.
constexpr std::size_t kFloorReadLimit = 64 * 1024;

}  // namespace

std::optional<std::string> parse_utc_stamp(std::string_view text) {
  const std::size_t n = text.size();
  // Twenty characters is the shortest stamp: nineteen fixed positions plus the closing Z that
  // every form ends with.
  if (n < 20 || text.back() != 'Z') return std::nullopt;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
    if (!is_digit(text[i])) return std::nullopt;
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  // A fraction needs at least 22 characters: the dot at index 19, one digit or more, then Z; the
  // loop checks each index from 20 up to the one before Z.
  if (n > 20) {
    if (text[19] != '.' || n < 22) return std::nullopt;
    for (std::size_t i = 20; i + 1 < n; ++i)
      if (!is_digit(text[i])) return std::nullopt;
  }
  return std::string(text);
}

bool stamp_at_least(std::optional<std::string_view> stamp, std::optional<std::string_view> floor) {
  if (!stamp || !parse_utc_stamp(*stamp)) return false;
  if (!floor || !parse_utc_stamp(*floor)) return true;
  // char_traits<char> compares as unsigned char, so this is the byte order.
  return stamp->compare(*floor) >= 0;
}

std::optional<std::string> read_floor_file(const std::filesystem::path& file) {
  auto text = platform::os::read_file_limited(file, kFloorReadLimit);
  if (!text) return std::nullopt;
  return parse_utc_stamp(common::trim_unicode_space(*text));
}

void raise_floor_file(const std::filesystem::path& file, std::string_view stamp,
                      const platform::os::FsFaults* faults) {
  // Only a strictly greater stamp is written; an equal or smaller one returns early, and a
  // missing, unreadable or malformed current floor lets any stamp through.
  if (auto current = read_floor_file(file); current && stamp.compare(*current) <= 0) return;
  platform::os::AtomicWriteOptions options;
  options.faults = faults;
  (void)platform::os::write_atomic(file, stamp, options);
}

std::optional<std::string> read_manifest_floor(const std::filesystem::path& ui_folder) {
  return read_floor_file(ui_folder / kManifestFloorFile);
}

void raise_manifest_floor(const std::filesystem::path& ui_folder, std::string_view stamp,
                          const platform::os::FsFaults* faults) {
  raise_floor_file(ui_folder / kManifestFloorFile, stamp, faults);
}

}  // namespace movark::ui_patch
