/*
 * Keeps the UI-patch store on disk and activates a stored patch at start-up. Small helpers read
 * and write the pending marker, the blocked list and store files; store files are written
 * atomically and accept injected faults. boot_ui_patch makes sure the objects folder exists, then
 * uses the pending marker either to count an unconfirmed start or to block the patch behind it. It
 * then verifies and loads the stored manifest and signature, and swaps the result into the shared
 * state under its exclusive lock. Depending on which step fails, a failed load either deletes the
 * active files or leaves them in place.
 */
#include "desktop/src/ui_patch/store.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <memory>
#include <mutex>

#include "desktop/src/common/openssl_ptr.h"
#include "desktop/src/common/utf8.h"
#include "desktop/src/ui_patch/manifest.h"
#include "desktop/src/ui_patch/paths.h"
#include "desktop/src/ui_patch/signed_text.h"
#include "desktop/src/ui_patch/ui_patch_state.h"
#include "desktop/src/ui_patch/utc_stamp.h"
#include "platform/core/app.h"
#include "platform/json/strict.h"

namespace movark::ui_patch {

namespace fs = std::filesystem;

namespace {

// Marker and crash list are a few hundred bytes; anything far larger is not one.
constexpr std::size_t kSmallFileLimit = 1 << 20;
// A stored manifest or signature is read whole; this only bounds a broken file.
constexpr std::size_t kActiveFileLimit = 64u << 20;

std::string hex_of(const unsigned char* digest, unsigned len) {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned i = 0; i < len; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 15]);
  }
  return out;
}

// Accepts one optional '+', then digits only: "2" and "+2" give 2, while "", "2x", "-1" and values
// beyond 32 bits give none.
std::optional<uint32_t> parse_attempts(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Any failure reported by read_file_limited becomes none, so callers treat it like a missing file.
std::optional<std::string> read_small_text(const fs::path& file, std::size_t limit) {
  auto text = platform::os::read_file_limited(file, limit);
  if (!text) return std::nullopt;
  return std::move(*text);
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned len = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &len, EVP_sha256(), nullptr);
  return hex_of(digest.data(), len);
}

// Hashes in 1 MiB chunks, so an object never has to fit in memory; a failed open, read or digest
// gives none.
std::optional<std::string> file_sha256_hex(const fs::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  common::EvpMdCtxPtr ctx(EVP_MD_CTX_new());
  bool ok = ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) == 1;
  std::vector<unsigned char> buf(1 << 20);
  // An interrupted read is retried; end of file or an error leaves the loop, and an error also
  // clears ok so that no digest is returned.
  while (ok) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    ok = EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<size_t>(n)) == 1;
  }
  ::close(fd);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned len = 0;
  if (!ok || EVP_DigestFinal_ex(ctx.get(), digest.data(), &len) != 1) return std::nullopt;
  return hex_of(digest.data(), len);
}

platform::Result<void> write_store_file(const fs::path& file, std::string_view bytes,
                                        const FsFaults* faults) {
  platform::os::AtomicWriteOptions options;
  options.faults = faults;
  return platform::os::write_atomic(file, bytes, options);
}

std::optional<PendingMarker> parse_pending_marker(std::string_view text) {
  // The marker is the digest, optionally followed by ':' and a count: a digest alone or with ":x"
  // gives 0 attempts, and with ":1" gives 1. Text without a valid digest before the colon gives
  // none.
  text = common::trim_unicode_space(text);
  auto colon = text.find(':');
  std::string_view hash = text.substr(0, colon);
  if (!is_hex_digest(hash)) return std::nullopt;
  PendingMarker marker{std::string(hash), 0};
  if (colon != std::string_view::npos)
    marker.attempts = parse_attempts(text.substr(colon + 1)).value_or(0);
  return marker;
}

std::optional<PendingMarker> read_pending_marker(const fs::path& ui_folder) {
  auto text = read_small_text(ui_folder / kPendingFile, kSmallFileLimit);
  if (!text) return std::nullopt;
  return parse_pending_marker(*text);
}

std::set<std::string> load_blocked_hashes(const fs::path& ui_folder) {
  auto text = read_small_text(ui_folder / kBlockedFile, kSmallFileLimit);
  if (!text) return {};
  auto value = platform::json::parse(*text);
  if (!value || !value->is_array()) return {};
  std::set<std::string> hashes;
  for (const auto& element : *value) {
    // One non-string element discards the whole list, just as a file that is not a JSON array
    // does.
    if (!element.is_string()) return {};
    hashes.insert(element.get<std::string>());
  }
  return hashes;
}

// Keeps the list within kMaxBlockedHashes: the hash is taken out, the smallest others in byte
// order fill all but one slot, and the hash goes into its sorted place. With a limit of 3, {a, b,
// c, d} plus e gives [a, b, e], and re-adding b gives [a, b, c].
std::vector<std::string> add_blocked_hash(std::set<std::string> blocked, const std::string& hash) {
  blocked.erase(hash);
  std::vector<std::string> kept;
  for (const auto& other : blocked) {
    if (kept.size() == kMaxBlockedHashes - 1) break;
    kept.push_back(other);
  }
  kept.insert(std::lower_bound(kept.begin(), kept.end(), hash), hash);
  return kept;
}

// Each removal's result is ignored, so a failed delete leaves that file behind; boot_ui_patch then
// declines to load.
void remove_active_patch(const fs::path& ui_folder, const FsFaults* faults) {
  (void)platform::os::remove_file(ui_folder / kActiveManifestFile, faults);
  (void)platform::os::remove_file(ui_folder / kActiveSignatureFile, faults);
  (void)platform::os::remove_file(ui_folder / kPendingFile, faults);
}

// Counts the top level only, not subfolders. Links and other non-regular entries count 0, an entry
// whose size cannot be read is skipped, and an iteration error stops the sum with what was counted
// so far.
uint64_t directory_size(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  if (ec) return 0;
  uint64_t total = 0;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code entry_ec;
    // symlink_status: a link counts 0 whatever it points at.
    auto status = it->symlink_status(entry_ec);
    if (entry_ec || !fs::is_regular_file(status)) continue;
    auto size = it->file_size(entry_ec);
    if (entry_ec) continue;
    total += size;
  }
  return total;
}

// Keeps the order of `names` and leaves out every name found in `digests`.
std::vector<std::string> collect_unreferenced_objects(const std::vector<std::string>& names,
                                                      const std::set<std::string>& digests) {
  std::vector<std::string> out;
  for (const auto& name : names)
    if (!digests.contains(name)) out.push_back(name);
  return out;
}

namespace {

// Step 4 of the start-up: the stored manifest, or none.
std::shared_ptr<const UiManifest> load_active_patch(const fs::path& ui,
                                                    const std::optional<std::string>& pubkey,
                                                    const FsFaults* faults) {
  if (!pubkey) return nullptr;
  auto manifest_text = platform::os::read_file_limited(ui / kActiveManifestFile, kActiveFileLimit);
  auto signature_text =
      platform::os::read_file_limited(ui / kActiveSignatureFile, kActiveFileLimit);
  // A missing or unreadable manifest or signature, or a signature that is not UTF-8, leaves the
  // files in place.
  if (!manifest_text || !signature_text || !common::validate_utf8(*signature_text)) return nullptr;
  // A failed signature deletes the active manifest, the active signature and the pending marker.
  if (!verify_signed_text(*manifest_text, common::trim_unicode_space(*signature_text), *pubkey)) {
    remove_active_patch(ui, faults);
    return nullptr;
  }
  auto manifest = parse_ui_manifest(*manifest_text);
  if (!manifest) return nullptr;  // left in place
  const auto floor = read_manifest_floor(ui);
  // Only the schema, the native version, the hash form and the floor are checked again here, not
  // the full check_ui_manifest; any failure deletes the active files.
  if (manifest->schema != kManifestSchema || manifest->nativeVersion != kProgramVersion ||
      !is_hex_digest(manifest->frontendHash) ||
      !stamp_at_least(manifest->generatedAt,
                      floor ? std::optional<std::string_view>(*floor) : std::nullopt)) {
    remove_active_patch(ui, faults);
    return nullptr;
  }
  return std::make_shared<const UiManifest>(std::move(*manifest));
}

}  // namespace

void boot_ui_patch(const BootInputs& in) {
  // Without a folder nothing is created, read or installed, and the state keeps whatever it held
  // before.
  if (!in.ui_folder) return;
  const fs::path& ui = *in.ui_folder;
  (void)platform::os::create_dirs(ui / kObjectsFolder, 0755, in.faults);

  // A pending patch is served only on a start that is on record: one whose
  // attempt cannot be counted (a full disk, a read-only folder) would be a
  // first start every time, and a patch that crashes would loop for ever.
  bool on_record = true;
  if (auto marker = read_pending_marker(ui)) {
    // Any count other than 0 blocks; a count that fails to parse reads as 0 and so gets one more
    // start.
    if (marker->attempts != 0) {
      // The last start after an activation was never confirmed: block it for good.
      auto blocked = add_blocked_hash(load_blocked_hashes(ui), marker->hash);
      (void)write_store_file(ui / kBlockedFile,
                             platform::json::write(platform::json::Value(blocked)), in.faults);
      remove_active_patch(ui, in.faults);
      on_record = false;  // its files may have outlived a failed delete
    } else {
      // The patch loads only if the ":1" write succeeded; with no marker at all, on_record stays
      // true and the stored patch loads.
      on_record = write_store_file(ui / kPendingFile, marker->hash + ":1", in.faults).ok();
    }
  }

  // The load runs before the lock is taken, so requests keep reading the previous manifest during
  // verification.
  auto active = on_record ? load_active_patch(ui, in.pubkey, in.faults) : nullptr;
  // Without state, the marker and blocked-list updates on disk still happen, but nothing is
  // installed for serving.
  if (!in.state) return;
  // Exclusive against serve's shared lock: the old manifest is released at this assignment, and no
  // request can be reading it while the lock is held.
  std::unique_lock lock(in.state->active_lock);
  in.state->active = std::move(active);
}

void boot_ui_patch(platform::App& app, const std::optional<std::string>& pubkey) {
  BootInputs in;
  auto data = app.app_data_dir();
  // Without an application-data folder this returns at once and does not even create the objects
  // folder.
  if (!data) return;
  in.ui_folder = ui_dir_in(*data);
  in.pubkey = pubkey;
  // try_state may give no state; boot then works on disk only.
  auto state = app.try_state<UiPatchState>();
  in.state = state.get();
  boot_ui_patch(in);
}

}  // namespace movark::ui_patch
