/*
 * Verifies release signature files. Both the signature text and the key text are base64 of a small
 * text file; check_signature decodes the signature, checks its format and key id against the
 * configured key, and verifies the trusted comment with Ed25519. verify_release_signature then
 * requires the comment's signed file name to be an installer whose version equals the release
 * version, while verify_installer_bytes checks the downloaded bytes themselves against the same
 * signature.
 */
#include "desktop/src/update_binding/release_signature.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "desktop/src/common/base64.h"
#include "desktop/src/common/openssl_ptr.h"
#include "desktop/src/common/utf8.h"

namespace movark::update_binding {

namespace {

constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kInstallerSuffix = "-setup.exe";
constexpr std::size_t kSignatureBytes = 74;  // algorithm, key id, signature
constexpr std::size_t kEd25519Signature = 64;

// Lines separated by a line feed, a carriage return before it dropped; a
// final line feed ends the last line rather than starting an empty one.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  // For "a\r\nb\n" the loop yields "a" and "b"; "a\n\nb" keeps the empty middle line, and an empty
  // text gives no lines at all.
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (nl == std::string_view::npos) {
      text = {};
    } else {
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      text.remove_prefix(nl + 1);
    }
    lines.push_back(line);
  }
  return lines;
}

bool ed25519_verify(const ReleaseKey& key, const std::string& signature64, const void* message,
                    std::size_t length) {
  // The raw 32-byte public key starts after the two algorithm bytes and the eight key-id bytes of
  // the key record.
  common::EvpPkeyPtr pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data() + 10, 32));
  common::EvpMdCtxPtr ctx(EVP_MD_CTX_new());
  if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
    return false;
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const uint8_t*>(signature64.data()),
                          signature64.size(), static_cast<const uint8_t*>(message), length) == 1;
}

// A signature file read and checked up to its trusted comment's signature.
struct CheckedSignature {
  std::string signature;  // the 74 bytes of line 2
  std::string comment;    // the trusted comment text, untrimmed
  ReleaseKey key;
};

platform::Result<CheckedSignature> check_signature(std::string_view signature_text,
                                                   std::string_view key_text) {
  auto file = decode_base64_text(signature_text);
  if (!file) return platform::make_error(file.error());
  auto lines = split_lines(*file);
  if (lines.empty()) return platform::make_error(kSignatureEmpty);
  if (lines.size() < 2) return platform::make_error(kNoSignatureLine);

  CheckedSignature out;
  auto signature = common::decode_base64(common::trim_unicode_space(lines[1]));
  if (!signature) return platform::make_error(std::string(kBase64Failed) + signature.error());
  out.signature = std::move(*signature);

  if (lines.size() < 3 || !lines[2].starts_with(kTrustedPrefix))
    return platform::make_error(kNoTrustedComment);
  out.comment = std::string(lines[2].substr(kTrustedPrefix.size()));

  if (lines.size() < 4) return platform::make_error(kNoGlobalSignature);
  auto global = decode_base64_bytes(lines[3]);
  if (!global) return platform::make_error(global.error());

  // The record must be 74 bytes beginning with 'E' and then 'd' or 'D', and the global signature
  // exactly 64 bytes; the second byte later decides whether the installer is hashed before
  // verification.
  if (out.signature.size() != kSignatureBytes || out.signature[0] != 'E' ||
      (out.signature[1] != 'd' && out.signature[1] != 'D') || global->size() != kEd25519Signature)
    return platform::make_error(kSignatureFormat);

  auto key = parse_release_pubkey(key_text);
  if (!key) return platform::make_error(key.error());
  out.key = *key;
  // Bytes 2 to 9 of the signature record and of the key are compared, so a signature made under
  // another key id fails here before any Ed25519 work.
  if (std::memcmp(out.signature.data() + 2, out.key.data() + 2, 8) != 0)
    return platform::make_error(kOtherKey);

  // The global signature covers the record's 64-byte signature part followed by the untrimmed
  // trusted comment, so neither can change without this check failing.
  std::string global_message = out.signature.substr(10) + out.comment;
  if (!ed25519_verify(out.key, *global, global_message.data(), global_message.size()))
    return platform::make_error(kCommentSignatureInvalid);
  return out;
}

// The first tab-separated field that begins with "file:", minus that prefix.
std::optional<std::string_view> signed_file_name(std::string_view comment) {
  // For "timestamp:1\tfile:App_1.2.0_x64-setup.exe" the second field matches and
  // "App_1.2.0_x64-setup.exe" is returned; a bare "file:" gives none rather than an empty name,
  // and later fields are not examined.
  std::size_t start = 0;
  while (true) {
    std::size_t tab = comment.find('\t', start);
    std::string_view field =
        comment.substr(start, tab == std::string_view::npos ? comment.npos : tab - start);
    if (field.starts_with("file:")) {
      if (field.size() == 5) return std::nullopt;
      return field.substr(5);
    }
    if (tab == std::string_view::npos) return std::nullopt;
    start = tab + 1;
  }
}

// Only ASCII capitals are folded, so "-SETUP.EXE" matches the lower-case suffix while every other
// byte must match exactly.
bool ends_with_ascii_nocase(std::string_view text, std::string_view lower_suffix) {
  if (text.size() < lower_suffix.size()) return false;
  std::string_view tail = text.substr(text.size() - lower_suffix.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_suffix[i]) return false;
  }
  return true;
}

}  // namespace

std::string version_mismatch_text(const SemVer& release, const SemVer& installer) {
  return "latest.json " + to_string(release) + " diyor, imzalı kurulum " + to_string(installer);
}

platform::Result<std::string> decode_base64_bytes(std::string_view text) {
  auto decoded = common::decode_base64(common::trim_unicode_space(text));
  if (!decoded) return platform::make_error(std::string(kBase64Failed) + decoded.error());
  return decoded;
}

platform::Result<std::string> decode_base64_text(std::string_view text) {
  auto decoded = decode_base64_bytes(text);
  if (!decoded) return decoded;
  if (!common::validate_utf8(*decoded)) return platform::make_error(kNotUtf8);
  return decoded;
}

// The key text, like the signature, is base64 of a text file whose second line is the base64 key
// record; that record must be exactly the size of ReleaseKey and start with 'E', 'd'.
platform::Result<ReleaseKey> parse_release_pubkey(std::string_view key_text) {
  auto file = decode_base64_text(key_text);
  if (!file) return platform::make_error(file.error());
  auto lines = split_lines(*file);
  if (lines.size() < 2) return platform::make_error(kNoPubkeyLine);
  auto raw = common::decode_base64(common::trim_unicode_space(lines[1]));
  if (!raw) return platform::make_error(std::string(kBase64Failed) + raw.error());
  ReleaseKey key;
  if (raw->size() != key.size() || (*raw)[0] != 'E' || (*raw)[1] != 'd')
    return platform::make_error(kPubkeyFormat);
  std::memcpy(key.data(), raw->data(), key.size());
  return key;
}

// The version is the text between the first and second underscore: "App_1.2.0_x64-setup.exe" gives
// 1.2.0, while a name with a single underscore fails with "parts".
platform::Result<SemVer> installer_version(std::string_view name) {
  if (name.size() < kInstallerSuffix.size() || !ends_with_ascii_nocase(name, kInstallerSuffix))
    return platform::make_error("suffix");
  std::size_t first = name.find('_');
  if (first == std::string_view::npos) return platform::make_error("parts");
  std::size_t second = name.find('_', first + 1);
  if (second == std::string_view::npos || second + 1 == name.size())
    return platform::make_error("parts");
  return parse_semver(name.substr(first + 1, second - first - 1));
}

platform::Result<void> verify_release_signature(const SemVer& release_version,
                                                std::string_view signature_text,
                                                std::string_view key_text) {
  auto checked = check_signature(signature_text, key_text);
  if (!checked) return platform::make_error(checked.error());
  auto name = signed_file_name(checked->comment);
  if (!name) return platform::make_error(kNoFileName);
  auto installer = installer_version(*name);
  if (!installer) return platform::make_error(std::string(kNotInstaller) + std::string(*name));
  if (*installer != release_version)
    return platform::make_error(version_mismatch_text(release_version, *installer));
  return {};
}

platform::Result<void> verify_installer_bytes(std::string_view bytes,
                                              std::string_view signature_text,
                                              std::string_view key_text) {
  auto checked = check_signature(signature_text, key_text);
  if (!checked) return platform::make_error(checked.error());
  // Only the 64 signature bytes after the two algorithm bytes and eight key-id bytes are used; the
  // key id was already matched in check_signature.
  const std::string signature64 = checked->signature.substr(10);
  bool ok;
  // With 'D' the signature covers the 64-byte BLAKE2b-512 digest of the installer, and a digest of
  // any other length fails; with 'd' it covers the installer bytes directly.
  if (checked->signature[1] == 'D') {
    unsigned char digest[64];
    unsigned int length = 0;
    ok = EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_blake2b512(), nullptr) == 1 &&
         length == sizeof digest && ed25519_verify(checked->key, signature64, digest, length);
  } else {
    ok = ed25519_verify(checked->key, signature64, bytes.data(), bytes.size());
  }
  if (!ok)
    return platform::make_error("the downloaded installer does not match its release signature");
  return {};
}

}  // namespace movark::update_binding
