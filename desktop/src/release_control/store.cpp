/*
 * Keeps the release-control files in the data directory and derives this install's rollout bucket.
 * verify_release_control checks a document against the updater key, its schema and the stored
 * generatedAt floor. Storing and removing handle the document and the signature as a pair, and the
 * floor only moves forward. install_id reads or draws an id whose SHA-256 gives the bucket.
 * Without a data directory, each file step is skipped.
 */
#include "desktop/src/release_control/store.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <mutex>

#include "desktop/src/common/utf8.h"
#include "desktop/src/ui_patch/manifest.h"
#include "desktop/src/ui_patch/signed_text.h"
#include "desktop/src/ui_patch/utc_stamp.h"

namespace movark::release_control {

namespace fs = std::filesystem;
using platform::make_error;
using platform::Result;

namespace {

// An id is 32 characters; anything this large is not one.
constexpr std::size_t kInstallIdReadLimit = 64 * 1024;

std::array<unsigned char, 32> sha256(std::string_view bytes) {
  std::array<unsigned char, 32> digest{};
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &len, EVP_sha256(), nullptr);
  return digest;
}

// Each byte gives two lowercase hex digits, high nibble first: 0xA3 becomes "a3", so 32 bytes give
// 64 characters.
std::string hex(const std::array<unsigned char, 32>& digest) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

// The seed joins the current time in nanoseconds, the process id and the data directory, and the
// id is the first kInstallIdLength hex characters of its digest. A clock before the epoch is
// clamped to 0.
std::string draw_from_clock(const fs::path& data_dir) {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  const std::string seed = std::to_string(nanos < 0 ? 0 : nanos) + ":" +
                           std::to_string(::getpid()) + ":" + data_dir.string();
  return hex(sha256(seed)).substr(0, kInstallIdLength);
}

// Writes in place, retrying short and interrupted writes.
bool write_in_place(const fs::path& file, std::string_view bytes,
                    const platform::os::FsFaults* faults) {
  if (faults && faults->should_fail(platform::os::FsStep::Write, file)) return false;
  // O_TRUNC drops longer older contents. A write cut short leaves a partial id, and install_id's
  // length check refuses it on the next read.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // An interrupted write is retried. A zero-byte write or any other error ends the loop as a
    // failure, and a short write resumes after the bytes already written.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return ::close(fd) == 0 && ok;
}

void create_data_dir(const ReleaseControlEnv& env) {
  if (env.data_dir) (void)platform::os::create_dirs(*env.data_dir, 0755, env.faults);
}

}  // namespace

Result<ReleaseControl> verify_release_control(const ReleaseControlEnv& env,
                                              std::string_view document,
                                              std::string_view signature) {
  if (!env.pubkey) return make_error("updater pubkey yapılandırılmamış");
  if (auto verified = ui_patch::verify_signed_text(document, signature, *env.pubkey); !verified)
    return make_error(verified.error());
  // The signature is checked over the raw text before parsing, so unsigned content never reaches
  // the JSON reader.
  auto control = read_release_control(document);
  if (!control) return make_error("kontrol dosyası ayrıştırılamadı: " + control.error());
  if (control->schema != 1)
    return make_error("kontrol şeması desteklenmiyor: " + std::to_string(control->schema));
  const auto floor = read_release_control_floor(env);
  // The floor refuses a document whose generatedAt is missing or below the highest stamp accepted
  // so far, so an older signed document cannot come back.
  if (!ui_patch::stamp_at_least(control->generatedAt, floor)) {
    return make_error("kontrol dosyası bayat ya da damgasız (generatedAt=" +
                      ui_patch::debug_optional_text(control->generatedAt) +
                      ", taban=" + ui_patch::debug_optional_text(floor) + ")");
  }
  return control;
}

std::optional<StoredPaths> release_control_paths(const ReleaseControlEnv& env) {
  if (!env.data_dir) return std::nullopt;
  return StoredPaths{*env.data_dir / kDocumentFile, *env.data_dir / kSignatureFile};
}

std::optional<std::string> read_release_control_floor(const ReleaseControlEnv& env) {
  if (!env.data_dir) return std::nullopt;
  return ui_patch::read_floor_file(*env.data_dir / kFloorFile);
}

void raise_release_control_floor(const ReleaseControlEnv& env, std::string_view stamp) {
  // Stamps are compared as plain strings. A stamp that sorts at or before the floor returns
  // without writing, so the floor never moves back.
  if (auto floor = read_release_control_floor(env); floor && stamp.compare(*floor) <= 0) return;
  if (!env.data_dir) return;
  create_data_dir(env);
  // A floor torn by a crash would read as no floor and let an older document
  // back in, so it is replaced atomically like the stored document.
  platform::os::AtomicWriteOptions options;
  options.faults = env.faults;
  (void)platform::os::write_atomic(*env.data_dir / kFloorFile, stamp, options);
}

Result<void> store_release_control(const ReleaseControlEnv& env, std::string_view document,
                                   std::string_view signature) {
  auto paths = release_control_paths(env);
  if (!paths) return {};
  create_data_dir(env);
  // The signature is written first, and the document is written only if that succeeded. Each file
  // is given its own twin path for write_atomic.
  platform::os::AtomicWriteOptions sig_options;
  sig_options.twin = *env.data_dir / kSignatureTwin;
  sig_options.faults = env.faults;
  auto written = platform::os::write_atomic(paths->signature, common::trim_unicode_space(signature),
                                            sig_options);
  if (written) {
    platform::os::AtomicWriteOptions doc_options;
    doc_options.twin = *env.data_dir / kDocumentTwin;
    doc_options.faults = env.faults;
    written = platform::os::write_atomic(paths->document, document, doc_options);
  }
  // A document must never stay next to a signature that is not its own.
  if (!written) remove_stored_release_control(env);
  return written;
}

void remove_stored_release_control(const ReleaseControlEnv& env) {
  auto paths = release_control_paths(env);
  if (!paths) return;
  (void)platform::os::remove_file(paths->document, env.faults);
  (void)platform::os::remove_file(paths->signature, env.faults);
}

std::string install_id(const ReleaseControlEnv& env, ControlState& state) {
  if (!env.data_dir) return std::string(kUnknownInstallId);
  create_data_dir(env);
  const fs::path file = *env.data_dir / kInstallIdFile;
  // An existing file whose trimmed text is exactly kInstallIdLength bytes is the id; otherwise an
  // id is drawn and written in place.
  if (auto text = platform::os::read_file_limited(file, kInstallIdReadLimit); text) {
    // Only text counts; the characters themselves are not checked.
    if (common::validate_utf8(*text)) {
      std::string_view id = common::trim_unicode_space(*text);
      if (id.size() == kInstallIdLength) return std::string(id);
    }
  }
  std::optional<std::string> kept;
  {
    std::shared_lock read(state.lock);
    kept = state.unsaved_install_id;
  }
  // An id kept from an earlier failed write is reused before any new draw, and
  // env.draw_install_id, when set, replaces the clock draw.
  std::string id = kept ? *kept
                        : (env.draw_install_id ? env.draw_install_id(*env.data_dir)
                                               : draw_from_clock(*env.data_dir));
  // After a successful write the kept id is no longer needed. After a failed write only a freshly
  // drawn id is remembered, so later calls in this run return the same id.
  if (write_in_place(file, id, env.faults)) {
    std::unique_lock write(state.lock);
    state.unsaved_install_id.reset();
  } else if (!kept) {
    std::unique_lock write(state.lock);
    state.unsaved_install_id = id;
  }
  return id;
}

uint8_t bucket_of_install_id(std::string_view id) {
  const auto digest = sha256(id);
  // The first four digest bytes form a big-endian 32-bit number. For example, bytes 00 00 01 2C
  // give 300, and 300 % 100 is bucket 0, so buckets run from 0 to 99.
  const uint32_t head = (uint32_t{digest[0]} << 24) | (uint32_t{digest[1]} << 16) |
                        (uint32_t{digest[2]} << 8) | uint32_t{digest[3]};
  return static_cast<uint8_t>(head % 100);
}

uint8_t compute_install_bucket(const ReleaseControlEnv& env, ControlState& state) {
  return bucket_of_install_id(install_id(env, state));
}

}  // namespace movark::release_control
