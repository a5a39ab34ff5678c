/*
 * Verifies a document against a minisign signature and a configured key, where the key file and
 * the signature file each arrive wrapped once more in base64. verify_signed_text unwraps and
 * parses the key, then the signature, then runs verify, and puts a Turkish step name before each
 * failure; the inner messages are fixed English texts. verify checks the key id first, then the
 * document signature (over a BLAKE2b-512 digest when prehashed), then the global signature over
 * the signature bytes plus the trusted comment. All state is local to the call, with one OpenSSL
 * context per check.
 */
#include "desktop/src/ui_patch/signed_text.h"

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "desktop/src/common/base64.h"
#include "desktop/src/common/openssl_ptr.h"
#include "desktop/src/common/utf8.h"

namespace movark::ui_patch {

namespace {

constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr const char* kBadEncoding = "Invalid encoding in minisign data";
constexpr const char* kUnsupportedAlgorithm =
    "This signature algorithm is not supported by this implementation";
constexpr const char* kOtherKey =
    "The signature was created with a different key than the one provided";
constexpr const char* kVerifyFailed = "The signature verification failed";

constexpr std::size_t kKeyIdLen = 8;
constexpr std::size_t kPublicKeyLen = 32;
constexpr std::size_t kSignatureLen = 64;

struct PublicKey {
  std::array<uint8_t, kKeyIdLen> key_id;
  std::array<uint8_t, kPublicKeyLen> key;
};

struct Signature {
  bool prehashed = false;
  std::array<uint8_t, kKeyIdLen> key_id;
  std::array<uint8_t, kSignatureLen> signature;
  std::string trusted_comment;
  std::array<uint8_t, kSignatureLen> global_signature;
};

// Splits off up to `count` lines; a carriage return before a line feed is
// dropped, and a last line without a line feed still counts.
template <std::size_t N>
std::size_t split_lines(std::string_view text, std::array<std::string_view, N>& lines) {
  // Stops after N lines even when text remains, and an empty text gives 0 lines; "a\r\nb" gives
  // "a" and "b", and "a\n\n" gives "a" and "".
  std::size_t found = 0;
  while (found < N && !text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (nl != std::string_view::npos) {
      // Only a carriage return directly before the line feed is dropped; a carriage return
      // anywhere else in the line stays.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      text.remove_prefix(nl + 1);
    } else {
      text = {};
    }
    lines[found++] = line;
  }
  return found;
}

bool algorithm_supported(const std::string& bytes) {
  // Callers check the decoded length first, so both bytes exist; the second byte chooses between
  // the plain and the prehashed form.
  return bytes[0] == 'E' && (bytes[1] == 'd' || bytes[1] == 'D');
}

platform::Result<PublicKey> parse_public_key(std::string_view file) {
  std::array<std::string_view, 2> lines;
  // The first line is a comment and is never looked at; only the second line is decoded.
  if (split_lines(file, lines) < 2) return platform::make_error(kBadEncoding);
  auto raw = common::decode_base64(lines[1]);
  // 2 algorithm bytes + 8 key-id bytes + 32 key bytes = 42 bytes exactly; any other length is an
  // encoding error, reported before the algorithm is checked.
  if (!raw || raw->size() != 2 + kKeyIdLen + kPublicKeyLen)
    return platform::make_error(kBadEncoding);
  if (!algorithm_supported(*raw)) return platform::make_error(kUnsupportedAlgorithm);
  PublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, kKeyIdLen);
  std::memcpy(key.key.data(), raw->data() + 2 + kKeyIdLen, kPublicKeyLen);
  return key;
}

// Lines after the fourth are ignored, as the minisign tool itself does.
platform::Result<Signature> parse_signature(std::string_view file) {
  std::array<std::string_view, 4> lines;
  if (split_lines(file, lines) < 4) return platform::make_error(kBadEncoding);
  auto raw = common::decode_base64(lines[1]);
  if (!raw || raw->size() != 2 + kKeyIdLen + kSignatureLen)
    return platform::make_error(kBadEncoding);
  // The line must start with the exact prefix, trailing space included; the rest of the line,
  // which may be empty, is kept as the comment.
  if (!lines[2].starts_with(kTrustedPrefix)) return platform::make_error(kBadEncoding);
  auto global = common::decode_base64(lines[3]);
  if (!global || global->size() != kSignatureLen) return platform::make_error(kBadEncoding);
  // The algorithm is judged only after every encoding check, so a file that is both malformed and
  // of another algorithm reports the encoding error.
  if (!algorithm_supported(*raw)) return platform::make_error(kUnsupportedAlgorithm);
  Signature sig;
  sig.prehashed = (*raw)[1] == 'D';
  std::memcpy(sig.key_id.data(), raw->data() + 2, kKeyIdLen);
  std::memcpy(sig.signature.data(), raw->data() + 2 + kKeyIdLen, kSignatureLen);
  sig.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  std::memcpy(sig.global_signature.data(), global->data(), kSignatureLen);
  return sig;
}

// Ed25519 is one-shot: the init names no digest, and the signature length is fixed at 64 bytes.
bool ed25519_verify(EVP_PKEY* key, const uint8_t* sig, const uint8_t* msg, std::size_t len) {
  common::EvpMdCtxPtr ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1) return false;
  return EVP_DigestVerify(ctx.get(), sig, kSignatureLen, msg, len) == 1;
}

platform::Result<void> verify(std::string_view document, const Signature& sig,
                              const PublicKey& key) {
  // The key ids are compared before any cryptography, so a signature made with another key gets
  // its own message instead of a failed verification.
  if (sig.key_id != key.key_id) return platform::make_error(kOtherKey);
  common::EvpPkeyPtr pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.key.data(), key.key.size()));
  if (!pkey) return platform::make_error(kVerifyFailed);

  const auto* doc = reinterpret_cast<const uint8_t*>(document.data());
  bool ok;
  // Prehashed signatures cover the 64-byte BLAKE2b-512 digest of the document, not the document
  // itself; a digest failure or any other length counts as a failed verification.
  if (sig.prehashed) {
    std::array<uint8_t, 64> digest;
    unsigned int digest_len = 0;
    if (EVP_Digest(doc, document.size(), digest.data(), &digest_len, EVP_blake2b512(), nullptr) !=
            1 ||
        digest_len != digest.size())
      return platform::make_error(kVerifyFailed);
    ok = ed25519_verify(pkey.get(), sig.signature.data(), digest.data(), digest.size());
  } else {
    ok = ed25519_verify(pkey.get(), sig.signature.data(), doc, document.size());
  }
  if (!ok) return platform::make_error(kVerifyFailed);

  // The global message is the 64 raw signature bytes followed directly by the trusted comment,
  // with no separator, so an edited comment fails this second check even when the document check
  // passed.
  std::string global_message(reinterpret_cast<const char*>(sig.signature.data()), kSignatureLen);
  global_message += sig.trusted_comment;
  if (!ed25519_verify(pkey.get(), sig.global_signature.data(),
                      reinterpret_cast<const uint8_t*>(global_message.data()),
                      global_message.size()))
    return platform::make_error(kVerifyFailed);
  return {};
}

// Decodes one wrapped text: trim, standard base64, UTF-8.
platform::Result<std::string> unwrap(std::string_view text, const char* what) {
  // Unicode white space around the wrapped text is trimmed; the inner text must decode and be
  // valid UTF-8, and that decoded text is what is returned.
  auto decoded = common::decode_base64(common::trim_unicode_space(text));
  if (!decoded)
    return platform::make_error(std::string(what) + " base64 çözülemedi: " + decoded.error());
  if (auto utf8 = common::validate_utf8(*decoded); !utf8)
    return platform::make_error(std::string(what) + " utf8 değil: " + utf8.error());
  return decoded;
}

}  // namespace

std::optional<std::string> updater_pubkey(const platform::Json& plugins) {
  // A missing or wrongly typed level at any depth gives none, which load_active_patch and
  // ManifestGate treat as patches being off.
  if (!plugins.is_object()) return std::nullopt;
  auto updater = plugins.find("updater");
  if (updater == plugins.end() || !updater->is_object()) return std::nullopt;
  auto pubkey = updater->find("pubkey");
  if (pubkey == updater->end() || !pubkey->is_string()) return std::nullopt;
  return pubkey->get<std::string>();
}

platform::Result<void> verify_signed_text(std::string_view document,
                                          std::string_view signature_text,
                                          std::string_view pubkey_text) {
  // The key is handled before the signature, so when both are broken only the key error is
  // reported.
  auto key_file = unwrap(pubkey_text, "pubkey");
  if (!key_file) return platform::make_error(key_file.error());
  auto key = parse_public_key(*key_file);
  if (!key) return platform::make_error("pubkey ayrıştırılamadı: " + key.error());

  auto sig_file = unwrap(signature_text, "imza");
  if (!sig_file) return platform::make_error(sig_file.error());
  auto sig = parse_signature(*sig_file);
  if (!sig) return platform::make_error("imza ayrıştırılamadı: " + sig.error());

  if (auto checked = verify(document, *sig, *key); !checked)
    return platform::make_error("imza doğrulanamadı: " + checked.error());
  return {};
}

}  // namespace movark::ui_patch
