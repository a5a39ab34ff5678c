#pragma once
// auth.bin: the session sealed for the current user, in the program's
// application-data folder. Written through the twin auth.bin.tmp and renamed
// into place; read once, at start-up.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/src/auth_store/records.h"
#include "platform/core/app.h"
#include "platform/core/result.h"
#include "platform/os/data_protection.h"

namespace movark::auth_store {

// Bound into every seal: application identifier, purpose, version (26 bytes).
// Changing it signs every user out once.
inline constexpr std::string_view kAuthEntropy = "com.movark.desktop/auth/v1";
static_assert(kAuthEntropy.size() == 26);

// The largest auth.bin that start-up reads.
inline constexpr std::size_t kAuthFileLimit = 65536;

// The diagnostic log's tag for session-store events.
inline constexpr std::string_view kLogTag = "auth-store";

struct SessionFile {
  std::optional<std::filesystem::path> path;  // auth.bin; none when the data folder is unknown
  platform::os::DataProtection sealer;
  // Told why a session could not be sealed (the key file unreadable or
  // damaged); the write still fails quietly for the caller.
  std::function<void(const std::string& error)> on_seal_failure;
};

platform::Result<std::filesystem::path> auth_file_path(const platform::App& app);
// auth.bin of the app, sealed under the user's key beside the app's data folder.
// The first seal failure of the process leaves one line in the diagnostic log.
SessionFile session_file(const platform::App& app);
std::filesystem::path auth_twin_path(const std::filesystem::path& auth_bin);

// True when the sealed plain text stays within what start-up reads.
bool fits_auth_file(std::string_view plain);

// Seals and replaces auth.bin; refuses a blob start-up could not read.
platform::Result<void> write_auth_file(const SessionFile& file, std::string_view plain);
// Removes auth.bin (a missing file is an error) and any twin left beside it.
platform::Result<void> delete_auth_file(const SessionFile& file);
// stored_auth_to_json then write_auth_file; failures are dropped.
void persist_stored_auth(const SessionFile& file, const StoredAuth& auth);

// The stored session, or nothing. Damaged, foreign or invalid content is
// deleted; a file of the wrong size, or that cannot be read, or whose key
// cannot be read, is left alone. Reports nothing.
std::optional<StoredAuth> load_stored_auth(const SessionFile& file);

}  // namespace movark::auth_store
