/*
 * Writes the carried package bytes into a per-process file in a given private folder, and can
 * start that file detached. write_embedded_installer names the file with package_file_path, opens
 * it without following links, writes every byte, then closes it. run_silent_install and
 * open_classic_installer both begin with that write.
 */
#include "setup/src/main/package.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/os/fs.h"
#include "platform/os/process.h"
#include "platform/os/temp_files.h"

namespace movark::setup {

namespace fs = std::filesystem;
using platform::make_error;
using platform::Result;

fs::path package_file_path(const fs::path& folder) {
  // The process id gives two setup processes that share the folder separate file names.
  return folder / ("movark-setup-" + std::to_string(platform::os::current_process_id()) + ".exe");
}

namespace {

Result<void> write_all(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // An interrupted write is retried, and a short write goes on with the rest of the span.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return make_error(platform::os::os_error_text(errno));
    // A zero-byte write would repeat forever, so it ends as an error.
    if (n == 0) return make_error("failed to write whole buffer");
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

Result<fs::path> write_embedded_installer(std::span<const uint8_t> package,
                                          const fs::path& folder) {
  fs::path path = package_file_path(folder);
  // Executable by its owner only: it is started right after.
  auto fd = platform::os::open_for_writing_nofollow(path, 0700);
  if (!fd) return make_error("cannot write temp file: " + fd.error());
  auto written = write_all(*fd, package);
  // The close comes before the write error is reported, so the descriptor is released on every
  // path.
  int closed = ::close(*fd);
  if (!written) return make_error("cannot write temp file: " + written.error());
  // An interrupted close is not reported as a failure.
  if (closed != 0 && errno != EINTR)
    return make_error("cannot write temp file: " + platform::os::os_error_text(errno));
  return path;
}

Result<void> open_classic_installer(std::span<const uint8_t> package, const fs::path& folder) {
  auto path = write_embedded_installer(package, folder);
  if (!path) return make_error(path.error());
  auto process = platform::os::start_process(*path);
  if (!process) return make_error("cannot open setup: " + process.error());
  process->detach();
  return {};
}

}  // namespace movark::setup
