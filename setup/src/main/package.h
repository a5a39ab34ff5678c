#pragma once
// Putting the carried installer package to use: writing it to a file of its
// own and starting it for the user to click through.
//
// The file is "movark-setup-<pid>.exe" in the process's private folder of the
// temporary directory (platform::os::PrivateTempDir with kPrivateTempPrefix:
// "movark-setup-<uid>", mode 0700, or a fresh folder of the process's own when
// that name is not private): the shared temporary directory itself would let
// another user plant or swap a file that this program then executes.

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/core/result.h"

namespace movark::setup {

// Prefix of the private folder of the temporary directory.
inline constexpr char kPrivateTempPrefix[] = "movark-setup";

// Where write_embedded_installer puts the package for this process, in the
// private folder `folder`.
std::filesystem::path package_file_path(const std::filesystem::path& folder);

// Writes `package` into `folder` (a stale file of the same name is truncated,
// never appended to; a link in its place is refused) and answers its path, or
// "cannot write temp file: {}". A failed write leaves the partial file.
platform::Result<std::filesystem::path> write_embedded_installer(
    std::span<const uint8_t> package, const std::filesystem::path& folder);

// Writes the package and starts it without arguments, without waiting; the
// file stays as long as its folder does. Answers the write's text, or
// "cannot open setup: {}".
platform::Result<void> open_classic_installer(std::span<const uint8_t> package,
                                              const std::filesystem::path& folder);

}  // namespace movark::setup
