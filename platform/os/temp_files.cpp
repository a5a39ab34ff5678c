#include "platform/os/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/os/fs.h"

namespace platform::os {

namespace fs = std::filesystem;

fs::path temp_dir() {
  const char* env = std::getenv("TMPDIR");
  if (env && env[0] == '/') return fs::path(env);
  return fs::path("/tmp");
}

namespace {

Result<void> check_private(const fs::path& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return make_error(os_error_text(errno));
  if (!S_ISDIR(st.st_mode)) return make_error(dir.string() + " is not a directory");
  if (st.st_uid != ::geteuid()) return make_error(dir.string() + " belongs to another user");
  if ((st.st_mode & 077) != 0) return make_error(dir.string() + " is open to other users");
  return {};
}

}  // namespace

Result<fs::path> private_temp_dir(std::string_view prefix) {
  fs::path dir = temp_dir() / (std::string(prefix) + "-" + std::to_string(::geteuid()));
  // mkdir never follows a link in the last component: an existing name, a
  // planted link included, fails with EEXIST and is then checked as it is.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return make_error(os_error_text(errno));
  if (auto checked = check_private(dir); !checked) return make_error(checked.error());
  return dir;
}

Result<fs::path> fresh_private_temp_dir(std::string_view prefix) {
  std::string pattern =
      (temp_dir() / (std::string(prefix) + "-" + std::to_string(::geteuid()) + "-XXXXXX")).string();
  // mkdtemp makes the folder with mode 0700 under a name nobody had.
  if (::mkdtemp(pattern.data()) == nullptr) return make_error(os_error_text(errno));
  fs::path dir = pattern;
  if (auto checked = check_private(dir); !checked) return make_error(checked.error());
  return dir;
}

Result<PrivateTempDir> PrivateTempDir::take(std::string_view prefix) {
  auto usual = private_temp_dir(prefix);
  if (usual) return PrivateTempDir(std::move(*usual), false);
  // The usual name is someone else's, or open, or not a folder: leave it be.
  auto fresh = fresh_private_temp_dir(prefix);
  if (!fresh) return make_error(fresh.error());
  return PrivateTempDir(std::move(*fresh), true);
}

PrivateTempDir::PrivateTempDir(PrivateTempDir&& other) noexcept
    : path_(std::move(other.path_)), fresh_(std::exchange(other.fresh_, false)) {}

PrivateTempDir& PrivateTempDir::operator=(PrivateTempDir&& other) noexcept {
  if (this != &other) {
    remove_fresh();
    path_ = std::move(other.path_);
    fresh_ = std::exchange(other.fresh_, false);
  }
  return *this;
}

PrivateTempDir::~PrivateTempDir() { remove_fresh(); }

void PrivateTempDir::remove_fresh() noexcept {
  if (!fresh_) return;
  fresh_ = false;
  // remove_all removes links inside without following them; the folder is
  // private, so nothing else has put anything there.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

Result<int> open_for_writing_nofollow(const fs::path& path, unsigned mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return make_error(os_error_text(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return make_error(os_error_text(err));
  }
  if (!S_ISREG(st.st_mode)) {  // a FIFO or device planted under the name
    ::close(fd);
    return make_error(path.string() + " is not a regular file");
  }
  // O_NONBLOCK only kept a planted FIFO from blocking the open; a regular
  // file ignores it. A stale file keeps its old mode through O_TRUNC; the caller's mode wins.
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    int err = errno;
    ::close(fd);
    return make_error(os_error_text(err));
  }
  return fd;
}

}  // namespace platform::os
