#pragma once
// The temporary-files directory (GetTempPath2W) and a private folder in it.
//
// On this platform the temporary directory is $TMPDIR when it is an absolute
// path, else /tmp. Unlike the per-user folder Windows hands out, /tmp is shared
// by every user, so a program that puts files there which it later executes or
// reuses asks for private_temp_dir: a folder of its own, mode 0700, whose
// owner and type are checked every time it is taken.

#include <filesystem>
#include <string_view>

#include "platform/core/result.h"

namespace platform::os {

std::filesystem::path temp_dir();

// "<temp_dir>/<prefix>-<uid>", created with mode 0700 when missing. Refused
// when the path is not a real directory (a symbolic link, say), belongs to
// another user, or is open to group or others. Never changes an existing
// folder's mode.
Result<std::filesystem::path> private_temp_dir(std::string_view prefix);

// Opens `path` for writing, creating it with `mode` or truncating it, without
// following a symbolic link in its last component. The descriptor is not
// inherited by child processes. Answers the descriptor or the system's text.
Result<int> open_for_writing_nofollow(const std::filesystem::path& path, unsigned mode);

}  // namespace platform::os
