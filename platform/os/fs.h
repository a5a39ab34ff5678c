#pragma once
// File writes that must never be seen half-written go through write_atomic:
// a temporary twin is written, flushed to disk and renamed over the target,
// then the folder is flushed so the rename itself survives a power cut.
// FsFaults is the seam through which tests fail any single step.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace platform::os {

// Sync is asked once for the twin (before the rename) and once for the folder (after it).
enum class FsStep { Write, Sync, Rename, Remove, CreateDir };

struct FsFaults {
  // Returns true to make that step on that path fail.
  std::function<bool(FsStep, const std::filesystem::path&)> fail;
  bool should_fail(FsStep step, const std::filesystem::path& p) const { return fail && fail(step, p); }
};

// The part of write_atomic that failed, for callers whose texts differ by step.
enum class AtomicStage { Open, Write, Rename };

struct AtomicWriteOptions {
  std::optional<std::filesystem::path> twin;  // default: target + ".tmp"
  unsigned mode = 0644;
  const FsFaults* faults = nullptr;
  AtomicStage* failed_stage = nullptr;  // set when the write fails
};

// Replaces `target` with `bytes`; on failure the target is untouched and the twin removed.
// An injected Write or twin Sync fault fails after the twin was opened (stage Write).
// A failed folder sync is not reported: the target already holds the new bytes.
Result<void> write_atomic(const std::filesystem::path& target, std::string_view bytes,
                          const AtomicWriteOptions& options = {});

// Reads at most `limit` bytes; fails when the file is larger.
Result<std::string> read_file_limited(const std::filesystem::path& path, std::size_t limit);

// Removes a file; a missing file is success.
Result<void> remove_file(const std::filesystem::path& path, const FsFaults* faults = nullptr);

// Creates the folder and its parents with the given mode for new folders.
Result<void> create_dirs(const std::filesystem::path& dir, unsigned mode = 0755,
                         const FsFaults* faults = nullptr);

// The system's message for errno `code`, followed by " (os error N)".
std::string os_error_text(int code);

}  // namespace platform::os
