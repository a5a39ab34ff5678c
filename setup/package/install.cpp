/*
 * Installs the desktop program from the payload appended to this program's own file, and logs each
 * run. install_from_self finds the roaming data folder and reads the trailer and payload from
 * /proc/self/exe. It decompresses the whole payload in memory, creates the program folder and
 * writes the binary with mode 0755. Last, it records version, location and binary name under the
 * uninstall key. A failing step returns its error text and skips the rest, so the entry is written
 * only after the binary. log_run appends one timestamped line per run and ignores its own
 * failures.
 */
#include "setup/package/install.h"

#include <brotli/decode.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/os/fs.h"
#include "platform/os/known_folders.h"
#include "platform/os/registry.h"
#include "setup/package/package_format.h"

namespace movark::package {

namespace fs = std::filesystem;
using platform::make_error;
using platform::Result;

namespace {

// Reads exactly size bytes at offset using pread, which leaves the file position alone. It retries
// on EINTR, and a zero return before the end means the file is shorter than the requested range.
Result<void> read_exact(int fd, uint8_t* out, std::size_t size, off_t offset) {
  while (size > 0) {
    ssize_t n = ::pread(fd, out, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return make_error(platform::os::os_error_text(errno));
    if (n == 0) return make_error("package is truncated");
    out += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return {};
}

// The compressed payload at the end of this program's own file. The link
// names the running image, even when its file was removed meanwhile.
Result<std::vector<uint8_t>> read_payload() {
  int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return make_error(platform::os::os_error_text(errno));
  // Points at the local fd and closes it on every return below.
  std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* f) { ::close(*f); });
  struct stat st {};
  if (::fstat(fd, &st) != 0) return make_error(platform::os::os_error_text(errno));
  // A file shorter than the 16-byte trailer cannot hold one.
  if (static_cast<std::size_t>(st.st_size) < kTrailerSize)
    return make_error("package has no payload");
  uint8_t trailer[kTrailerSize];
  if (auto r = read_exact(fd, trailer, kTrailerSize, st.st_size - kTrailerSize); !r)
    return make_error(r.error());
  if (std::memcmp(trailer, kTrailerMagic, 8) != 0) return make_error("package has no payload");
  uint64_t length = 0;
  // Little-endian: trailer bytes 8 and 9 of 0x10 and 0x27, with the rest zero, give 0x2710 =
  // 10000.
  for (int i = 0; i < 8; ++i) length |= static_cast<uint64_t>(trailer[8 + i]) << (8 * i);
  // The bound keeps the payload's start offset, st_size - 16 - length, from going below zero. A
  // length equal to the bound means everything before the trailer.
  if (length > static_cast<uint64_t>(st.st_size) - kTrailerSize)
    return make_error("package is truncated");
  std::vector<uint8_t> payload(length);
  if (auto r = read_exact(fd, payload.data(), length, st.st_size - kTrailerSize - length); !r)
    return make_error(r.error());
  return payload;
}

Result<std::string> decompress(const std::vector<uint8_t>& input) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return make_error("out of memory");
  std::string out;
  std::size_t available_in = input.size();
  const uint8_t* next_in = input.data();
  for (;;) {
    std::size_t available_out = 0;
    auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                &available_out, nullptr, nullptr);
    while (BrotliDecoderHasMoreOutput(decoder.get())) {
      std::size_t taken = 0;
      const uint8_t* chunk = BrotliDecoderTakeOutput(decoder.get(), &taken);
      out.append(reinterpret_cast<const char*>(chunk), taken);
    }
    // Success with input left over fails the next test too, so trailing bytes after the stream
    // report "package is damaged".
    if (result == BROTLI_DECODER_RESULT_SUCCESS && available_in == 0) return out;
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return make_error("package is damaged");
  }
}

// The format gives 20 characters for a four-digit year, which fits the 32-byte buffer.
std::string utc_now() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace

Result<void> install_from_self() {
  auto data = platform::os::roaming_app_data();
  if (!data) return make_error(data.error());
  // The folder is only named here; it is created after the payload has been read and decoded, so a
  // package with no payload leaves no folder behind.
  fs::path folder = *data / "Movark";
  auto payload = read_payload();
  if (!payload) return make_error(payload.error());
  auto program = decompress(*payload);
  if (!program) return make_error(program.error());
  if (auto made = platform::os::create_dirs(folder, 0755); !made)
    return make_error("cannot create " + folder.string() + ": " + made.error());
  platform::os::AtomicWriteOptions options;
  options.mode = 0755;
  if (auto written = platform::os::write_atomic(folder / kMainBinaryName, *program, options);
      !written)
    return make_error("cannot write " + (folder / kMainBinaryName).string() + ": " +
                      written.error());
  // Three string values; they are reached only after the binary was written.
  auto entry = platform::os::set_values(
      kUninstallKey, {{"DisplayVersion", {platform::os::kRegSz, kVersion}},
                      {"InstallLocation", {platform::os::kRegSz, folder.string()}},
                      {"MainBinaryName", {platform::os::kRegSz, kMainBinaryName}}});
  if (!entry) return make_error("cannot write the uninstall entry: " + entry.error());
  return {};
}

void log_run(const std::string& mode, const std::string& result) {
  auto data = platform::os::roaming_app_data();
  if (!data) return;
  // The data folder must exist before the log file can be opened in it.
  if (!platform::os::create_dirs(*data, 0700)) return;
  std::string line = utc_now() + " pid=" + std::to_string(::getpid()) + " mode=" + mode +
                     " result=" + result + "\n";
  // O_NOFOLLOW refuses a symbolic link at the log path, O_APPEND puts each write at the end, and
  // 0600 applies only when the file is created.
  int fd = ::open((*data / "movark-package.log").c_str(),
                  O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  // One write of one line: lines of runs side by side never interleave.
  ssize_t ignored = ::write(fd, line.data(), line.size());
  (void)ignored;
  ::close(fd);
}

}  // namespace movark::package
