#pragma once
// The temporary-files directory (GetTempPath2W) and a private folder in it.
//
// On this platform the temporary directory is $TMPDIR when it is an absolute
// path, else /tmp. Unlike the per-user folder Windows hands out, /tmp is shared
// by every user, so a program that puts files there which it later executes or
// reuses takes a PrivateTempDir: a folder of its own, mode 0700, whose owner
// and type are checked every time it is taken. Anyone may make a folder of the
// expected name first; the program then works in a fresh folder instead.

#include <filesystem>
#include <string_view>
#include <utility>

#include "platform/core/result.h"

namespace platform::os {

std::filesystem::path temp_dir();

// "<temp_dir>/<prefix>-<uid>", created with mode 0700 when missing. Refused
// when the path is not a real directory (a symbolic link, say), belongs to
// another user, or is open to group or others. Never changes an existing
// folder's mode.
Result<std::filesystem::path> private_temp_dir(std::string_view prefix);

// A new folder "<temp_dir>/<prefix>-<uid>-XXXXXX" (mkdtemp: mode 0700, never
// an existing name), checked as private_temp_dir checks its folder.
Result<std::filesystem::path> fresh_private_temp_dir(std::string_view prefix);

// The private folder a process keeps its temporary files in: private_temp_dir
// when that folder is private, so that a later run finds what an earlier one
// left; otherwise (another user's folder, one open to others, a link, a file)
// that name is left alone and a fresh_private_temp_dir serves this process
// instead, removed with everything in it when the object goes.
class PrivateTempDir {
 public:
  static Result<PrivateTempDir> take(std::string_view prefix);

  PrivateTempDir(PrivateTempDir&& other) noexcept;
  PrivateTempDir& operator=(PrivateTempDir&& other) noexcept;
  PrivateTempDir(const PrivateTempDir&) = delete;
  PrivateTempDir& operator=(const PrivateTempDir&) = delete;
  ~PrivateTempDir();

  const std::filesystem::path& path() const { return path_; }
  // Made for this process, and removed with it.
  bool fresh() const { return fresh_; }

 private:
  PrivateTempDir(std::filesystem::path path, bool fresh) : path_(std::move(path)), fresh_(fresh) {}
  void remove_fresh() noexcept;

  std::filesystem::path path_;
  bool fresh_ = false;
};

// Opens `path` for writing, creating it with `mode` or truncating it, without
// following a symbolic link in its last component. The descriptor is not
// inherited by child processes. Answers the descriptor or the system's text.
Result<int> open_for_writing_nofollow(const std::filesystem::path& path, unsigned mode);

}  // namespace platform::os
