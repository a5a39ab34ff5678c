/*
 * Wraps POSIX file calls and reports each failure as a Result text built by os_error_text.
 * write_atomic is the main path: it opens a twin file, fills it with write_all, flushes it with
 * sync_fd, closes it, renames it over the target and then flushes the parent folder with
 * fsync_parent. Before each such step it asks the optional FsFaults hook, so a test can fail that
 * step without the system call running.
 */
#include "platform/os/fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform::os {

namespace fs = std::filesystem;

std::string os_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

namespace {

// Loops because write may take fewer bytes than asked: the written prefix is dropped and the rest
// retried, and an interrupted call simply runs again.
Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(os_error_text(errno));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

Result<void> sync_fd(int fd, const fs::path& p, const FsFaults* faults) {
  if (faults && faults->should_fail(FsStep::Sync, p)) return make_error("injected sync failure");
  if (::fsync(fd) != 0) return make_error(os_error_text(errno));
  return {};
}

void fsync_parent(const fs::path& target, const FsFaults* faults) {
  fs::path parent = target.parent_path();
  if (parent.empty()) parent = ".";
  // Open and sync failures here are both swallowed, because the rename has already taken effect.
  int dfd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)sync_fd(dfd, parent, faults);
    ::close(dfd);
  }
}

}  // namespace

Result<void> write_atomic(const fs::path& target, std::string_view bytes,
                          const AtomicWriteOptions& options) {
  const fs::path twin = options.twin ? *options.twin : fs::path(target.string() + ".tmp");
  const FsFaults* faults = options.faults;
  auto fail_at = [&](AtomicStage stage, std::string message) {
    if (options.failed_stage) *options.failed_stage = stage;
    return Result<void>(make_error(std::move(message)));
  };
  // O_TRUNC empties a stale twin left by an earlier run; O_NOFOLLOW makes the open fail when the
  // twin name is a symbolic link.
  int fd = ::open(twin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, options.mode);
  if (fd < 0) return fail_at(AtomicStage::Open, os_error_text(errno));
  Result<void> written = faults && faults->should_fail(FsStep::Write, twin)
                             ? Result<void>(make_error("injected write failure"))
                             : write_all(fd, bytes);
  if (written) written = sync_fd(fd, twin, faults);
  // A close error only replaces a success, so the first failure's text is the one reported.
  if (::close(fd) != 0 && written) written = make_error(os_error_text(errno));
  if (!written) {
    ::unlink(twin.c_str());
    return fail_at(AtomicStage::Write, written.error());
  }
  if (faults && faults->should_fail(FsStep::Rename, target)) {
    ::unlink(twin.c_str());
    return fail_at(AtomicStage::Rename, "injected rename failure");
  }
  if (::rename(twin.c_str(), target.c_str()) != 0) {
    // errno is saved first because the unlink below may overwrite it.
    int err = errno;
    ::unlink(twin.c_str());
    return fail_at(AtomicStage::Rename, os_error_text(err));
  }
  fsync_parent(target, faults);
  return {};
}

Result<std::string> read_file_limited(const fs::path& path, std::size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return make_error(os_error_text(errno));
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return make_error(os_error_text(err));
    }
    if (n == 0) break;
    // The check runs before appending, so with limit 10 a 10-byte file succeeds (it ends on the
    // read returning 0) and an 11-byte file fails.
    if (out.size() + static_cast<size_t>(n) > limit) {
      ::close(fd);
      return make_error("file larger than " + std::to_string(limit) + " bytes");
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

Result<void> remove_file(const fs::path& path, const FsFaults* faults) {
  if (faults && faults->should_fail(FsStep::Remove, path)) return make_error("injected remove failure");
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return make_error(os_error_text(errno));
  return {};
}

Result<void> create_dirs(const fs::path& dir, unsigned mode, const FsFaults* faults) {
  if (faults && faults->should_fail(FsStep::CreateDir, dir)) return make_error("injected mkdir failure");
  fs::path partial;
  for (const auto& part : dir) {
    partial /= part;
    // There is nothing to create at the root.
    if (partial == partial.root_path()) continue;
    // EEXIST is accepted for every component, even when the existing entry is a file; the stat
    // below catches that.
    if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) return make_error(os_error_text(errno));
  }
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) return make_error(os_error_text(errno));
  if (!S_ISDIR(st.st_mode)) return make_error(os_error_text(ENOTDIR));
  return {};
}

}  // namespace platform::os
