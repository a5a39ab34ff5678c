#pragma once
// Data protection for the current user: what CryptProtectData and
// CryptUnprotectData promise on Windows, in Linux terms.
//
// Windows → Linux mapping:
// - The user's master key (kept by Windows under %APPDATA%\Microsoft\Protect)
//   is a random 256-bit key in a file readable by the owner only (0600),
//   created atomically (exclusive create of a temporary file, then a rename
//   that never replaces an existing key) inside a key folder that the caller
//   gives; default_key_dir() is the folder "data-protection" under the
//   roaming application-data folder.
// - The sealed blob is: a version byte, a random 96-bit nonce, the
//   ChaCha20-Poly1305 ciphertext and its 128-bit tag. The optional entropy is
//   the associated data, so unsealing needs the same entropy bytes.
// - Sealing for another user or on another machine means another key file:
//   such a blob, a damaged blob, wrong entropy, or a missing key file all fail
//   to unseal (UnsealStatus::Invalid). A key file that exists but cannot be
//   read is an I/O failure of its own (UnsealStatus::KeyUnavailable): the blob
//   may be perfectly good and must not be thrown away for it.
// - No prompt is ever shown (CRYPTPROTECT_UI_FORBIDDEN is the only mode).
//
// Thread safety: every call may run on any thread; two processes creating the
// key at once end up sharing the one that was renamed into place first.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace platform::os {

enum class UnsealStatus { Ok, Invalid, KeyUnavailable };

struct Unsealed {
  UnsealStatus status = UnsealStatus::Invalid;
  std::string plain;  // only for Ok
  std::string error;  // why, for the other two
  bool ok() const { return status == UnsealStatus::Ok; }
};

class DataProtection {
 public:
  // Bytes a sealed blob adds to its plain text.
  static constexpr std::size_t kOverhead = 1 + 12 + 16;

  explicit DataProtection(std::filesystem::path key_dir) : key_dir_(std::move(key_dir)) {}

  // $XDG_DATA_HOME/data-protection (or ~/.local/share/data-protection).
  static Result<std::filesystem::path> default_key_dir();

  // Seals `plain`; creates the user's key on first use.
  Result<std::string> protect(std::string_view plain, std::string_view entropy) const;
  // Never creates a key.
  Unsealed unprotect(std::string_view sealed, std::string_view entropy) const;

  const std::filesystem::path& key_dir() const { return key_dir_; }
  std::filesystem::path key_path() const { return key_dir_ / "user.key"; }

 private:
  std::filesystem::path key_dir_;
};

}  // namespace platform::os
