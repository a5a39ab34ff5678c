#pragma once
// Verification of documents signed with the updater key in the minisign format.
//
// Both texts arrive wrapped once more in standard base64:
//   key:       base64 of the two-line minisign public-key file
//              (comment line, base64 of "Ed"|"ED" + 8-byte key id + 32-byte Ed25519 key)
//   signature: base64 of the four-line minisign signature file
//              (comment line, base64 of "Ed"|"ED" + key id + 64-byte signature,
//               "trusted comment: " + text, base64 of the 64-byte global signature)
// "Ed" signs the document itself, "ED" its BLAKE2b-512 digest. The global
// signature covers the 64 signature bytes followed by the trusted comment text.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/result.h"
#include "platform/core/types.h"

namespace movark::ui_patch {

// The updater key as configured: `plugins` is the configuration's plug-in
// settings object; the answer is the text under "updater" → "pubkey", or none
// when "updater" is not an object or "pubkey" is not a string.
std::optional<std::string> updater_pubkey(const platform::Json& plugins);

// Checks `document` (taken byte for byte) against `signature_text` with
// `pubkey_text`; both texts are trimmed of Unicode white space first. The
// error is the Turkish text for the first failing step, followed by its
// detail, e.g. "imza doğrulanamadı: The signature verification failed".
// Pure and thread-safe; never aborts on bad input.
platform::Result<void> verify_signed_text(std::string_view document,
                                          std::string_view signature_text,
                                          std::string_view pubkey_text);

}  // namespace movark::ui_patch
