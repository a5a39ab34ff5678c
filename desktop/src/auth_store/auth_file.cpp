/*
 * Keeps the session in auth.bin inside the application-data folder. Writing seals the JSON with
 * DataProtection, keyed in a folder beside the app-data folder, and replaces the file atomically
 * through an auth.bin.tmp twin with mode 0600. Loading checks the size, unseals, parses and
 * validates. A file that fails to unseal for any reason but an unavailable key, or that holds an
 * invalid record, is deleted together with any leftover twin.
 */
#include "desktop/src/auth_store/auth_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "desktop/src/auth_store/auth_state.h"
#include "desktop/src/ui_patch/error_log.h"
#include "desktop/src/ui_patch/paths.h"
#include "platform/os/fs.h"

namespace movark::auth_store {

namespace fs = std::filesystem;
using platform::make_error;
using platform::Result;

Result<fs::path> auth_file_path(const platform::App& app) {
  auto dir = app.app_data_dir();
  if (!dir) return make_error(dir.error());
  return *dir / "auth.bin";
}

SessionFile session_file(const platform::App& app) {
  auto dir = app.app_data_dir();
  // Without a folder the path is empty, so every write and delete fails with "no application-data
  // folder" and load finds nothing.
  if (!dir) return SessionFile{std::nullopt, platform::os::DataProtection({}), {}};
  // Every later sign-in still answers ok while nothing is saved: leave a trace once.
  auto note = [state = app.try_state<AuthState>(),
               ui_folder = ui_patch::ui_dir_in(*dir)](const std::string& error) {
    // exchange(true) makes the note appear at most once per AuthState; without a registered
    // AuthState nothing is logged.
    if (state && !state->seal_failure_logged.exchange(true))
      ui_patch::append_error_log_in(ui_folder, kLogTag, "session not saved: " + error);
  };
  // The user's key lives beside the program folders, like the Windows user's master key.
  return SessionFile{*dir / "auth.bin",
                     platform::os::DataProtection(dir->parent_path() / "data-protection"),
                     std::move(note)};
}

fs::path auth_twin_path(const fs::path& auth_bin) {
  fs::path twin = auth_bin;
  // auth.bin becomes auth.bin.tmp.
  twin.replace_extension("bin.tmp");
  return twin;
}

bool fits_auth_file(std::string_view plain) {
  // Counts the sealing overhead, so a sealed file never exceeds kAuthFileLimit, the cap
  // load_stored_auth applies.
  return plain.size() + platform::os::DataProtection::kOverhead <= kAuthFileLimit;
}

Result<void> write_auth_file(const SessionFile& file, std::string_view plain) {
  if (!file.path) return make_error("no application-data folder");
  if (!fits_auth_file(plain)) return make_error("session too large for auth.bin");
  auto sealed = file.sealer.protect(plain, kAuthEntropy);
  if (!sealed) {
    if (file.on_seal_failure) file.on_seal_failure(sealed.error());
    return make_error(sealed.error());
  }
  if (auto made = platform::os::create_dirs(file.path->parent_path()); !made) return made;
  platform::os::AtomicWriteOptions options;
  options.twin = auth_twin_path(*file.path);
  options.mode = 0600;
  return platform::os::write_atomic(*file.path, *sealed, options);
}

Result<void> delete_auth_file(const SessionFile& file) {
  if (!file.path) return make_error("no application-data folder");
  // A twin left by an interrupted write would hold a session too.
  (void)platform::os::remove_file(auth_twin_path(*file.path));
  // A missing auth.bin is reported as an error too; the callers in this file discard it.
  if (::unlink(file.path->c_str()) != 0) return make_error(platform::os::os_error_text(errno));
  return {};
}

void persist_stored_auth(const SessionFile& file, const StoredAuth& auth) {
  (void)write_auth_file(file, stored_auth_to_json(auth));
}

std::optional<StoredAuth> load_stored_auth(const SessionFile& file) {
  if (!file.path) return std::nullopt;
  struct stat st;
  if (::stat(file.path->c_str(), &st) != 0) return std::nullopt;
  // An empty or oversized file is refused before it is read.
  if (st.st_size <= 0 || static_cast<std::size_t>(st.st_size) > kAuthFileLimit) return std::nullopt;
  auto bytes = platform::os::read_file_limited(*file.path, kAuthFileLimit);
  if (!bytes) return std::nullopt;
  auto unsealed = file.sealer.unprotect(*bytes, kAuthEntropy);
  // An unavailable key says nothing about the file's contents, so the file is kept; other unseal
  // failures delete it below.
  if (unsealed.status == platform::os::UnsealStatus::KeyUnavailable) return std::nullopt;
  if (!unsealed.ok()) {
    (void)delete_auth_file(file);
    return std::nullopt;
  }
  auto record = stored_auth_from_json(std::string_view(unsealed.plain));
  if (!record || !stored_auth_is_valid(*record)) {
    (void)delete_auth_file(file);
    return std::nullopt;
  }
  return std::move(*record);
}

}  // namespace movark::auth_store
