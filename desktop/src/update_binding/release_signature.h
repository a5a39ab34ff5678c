#pragma once
// The program's own rules for release signatures, applied to the signature
// text alone before anything is downloaded, and the check of the downloaded
// installer bytes that the updater runs through the program's hook.
//
// Both texts arrive wrapped in standard base64 (trimmed of white space first):
//   key:       a minisign public-key file: comment line, base64 of
//              "Ed" + 8-byte key id + 32-byte Ed25519 key
//   signature: a minisign signature file: comment line, base64 of
//              "Ed"|"ED" + key id + 64-byte signature of the installer,
//              "trusted comment: " + text, base64 of the 64-byte global
//              signature (over the 64 signature bytes followed by the text)
// The trusted comment names the signed file in its tab-separated "file:"
// field; that name must be an installer of exactly the offered version, so a
// manifest cannot point an older or foreign installer at a newer number.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/src/update_binding/semver.h"
#include "platform/core/result.h"

namespace movark::update_binding {

inline constexpr const char* kBase64Failed = "base64 çözülemedi: ";
inline constexpr const char* kNotUtf8 = "utf8 değil";
inline constexpr const char* kSignatureEmpty = "imza boş";
inline constexpr const char* kNoSignatureLine = "imza satırı yok";
inline constexpr const char* kNoTrustedComment = "trusted comment yok";
inline constexpr const char* kNoGlobalSignature = "global imza yok";
inline constexpr const char* kSignatureFormat = "imza biçimi tanınmıyor";
inline constexpr const char* kNoPubkeyLine = "pubkey satırı yok";
inline constexpr const char* kPubkeyFormat = "pubkey biçimi tanınmıyor";
inline constexpr const char* kOtherKey = "imza başka bir anahtara ait";
inline constexpr const char* kCommentSignatureInvalid = "trusted comment imzası geçersiz";
inline constexpr const char* kNoFileName = "imzada dosya adı yok";
inline constexpr const char* kNotInstaller = "imzalı dosya bir kurulum değil: ";
// "latest.json {} diyor, imzalı kurulum {}"
std::string version_mismatch_text(const SemVer& release, const SemVer& installer);

// "Ed" + key id + Ed25519 key.
using ReleaseKey = std::array<uint8_t, 42>;

// Trim, strict standard base64, UTF-8. Errors: "base64 çözülemedi: <fault>", "utf8 değil".
platform::Result<std::string> decode_base64_text(std::string_view text);
// Trim, strict standard base64. Error: "base64 çözülemedi: <fault>".
platform::Result<std::string> decode_base64_bytes(std::string_view text);

platform::Result<ReleaseKey> parse_release_pubkey(std::string_view key_text);

// The installer's version from a signed file name of the form
// <name>_<version>_<rest>-setup.exe (suffix in any letter case); none when the
// name is not of that form.
platform::Result<SemVer> installer_version(std::string_view file_name);

// The rules for one platform entry's signature text against the offered
// version. Pure: reads no file and no state; the installer bytes are not
// checked here.
platform::Result<void> verify_release_signature(const SemVer& release_version,
                                                std::string_view signature_text,
                                                std::string_view key_text);

// The downloaded installer against the signature of line 2 ("Ed": the bytes,
// "ED": their BLAKE2b-512 digest), after the same key and comment checks as
// above minus the version rule (the entry passed it before the download).
platform::Result<void> verify_installer_bytes(std::string_view bytes,
                                              std::string_view signature_text,
                                              std::string_view key_text);

}  // namespace movark::update_binding
