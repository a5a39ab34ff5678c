// verify_signed_text on a 1 MiB document, for both signature kinds, against
// the floor of bare OpenSSL work on the same bytes: BLAKE2b-512 plus one
// Ed25519 verification ("ED"), or one Ed25519 verification of the whole
// document ("Ed"). Prints verify / floor; the aim is at most 1.1.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/best_run.h"
#include "desktop/src/common/base64.h"
#include "desktop/src/ui_patch/signed_text.h"

namespace {

constexpr std::size_t kDocumentSize = 1 << 20;

// Returns the 64-byte BLAKE2b-512 digest of the bytes; the prehashed "ED" kind signs this digest
// instead of the document, so that side's floor pays for one hash of the whole MiB plus one
// signature check over only 64 bytes.
std::string blake2b512(std::string_view bytes) {
  std::string digest(64, '\0');
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(digest.data()), &len,
             EVP_blake2b512(), nullptr);
  return digest;
}

// Ed25519 is used in one-shot mode with no digest named, since the scheme hashes the message
// itself; len starts at the buffer size so the call has room for the fixed 64-byte signature.
std::string ed25519_sign(EVP_PKEY* key, std::string_view message) {
  std::string sig(64, '\0');
  std::size_t len = sig.size();
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
  EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                 reinterpret_cast<const unsigned char*>(message.data()), message.size());
  EVP_MD_CTX_free(ctx);
  return sig;
}

// True only when EVP_DigestVerify returns exactly 1, so error returns count as a failed check, as
// a mismatch does.
bool ed25519_verify(EVP_PKEY* key, std::string_view sig, std::string_view message) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key);
  bool ok =
      EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(sig.data()), sig.size(),
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
  EVP_MD_CTX_free(ctx);
  return ok;
}

// A key pair and minisign texts built in memory the way the tool lays them out.
struct Fixture {
  EVP_PKEY* secret = nullptr;
  // Built from the raw bytes of the generated key so the floor checks with a public-only key, as
  // the verifier under test does with the key it parses from pubkey_text.
  EVP_PKEY* public_key = nullptr;
  std::string document;
  std::string pubkey_text;
  std::string prehashed_sig, legacy_sig;    // raw 64-byte signatures
  std::string prehashed_text, legacy_text;  // wrapped signature texts

  // The order matters: the key must exist before any signing, and wrap uses secret, so the texts
  // are built last.
  Fixture() : document(kDocumentSize, '\0') {
    RAND_bytes(reinterpret_cast<unsigned char*>(document.data()), static_cast<int>(kDocumentSize));
    EVP_PKEY_CTX* kctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(kctx);
    EVP_PKEY_keygen(kctx, &secret);
    EVP_PKEY_CTX_free(kctx);
    std::array<unsigned char, 32> raw{};
    std::size_t raw_len = raw.size();
    EVP_PKEY_get_raw_public_key(secret, raw.data(), &raw_len);
    public_key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size());

    const std::string key_id = "\x01\x02\x03\x04\x05\x06\x07\x08";
    // The public key blob is "Ed", the 8-byte key id and the 32-byte key, 42 bytes in all; it is
    // base64 inside the key text, and the whole text is base64 again.
    const std::string key_bytes = "Ed" + key_id + std::string(raw.begin(), raw.end());
    pubkey_text =
        movark::common::encode_base64("untrusted comment: minisign public key 0807060504030201\n" +
                                      movark::common::encode_base64(key_bytes) + "\n");
    // The two raw signatures differ only in what is signed: the digest for "ED", the full
    // 1048576-byte document for "Ed".
    prehashed_sig = ed25519_sign(secret, blake2b512(document));
    legacy_sig = ed25519_sign(secret, document);
    prehashed_text = wrap("ED", key_id, prehashed_sig);
    legacy_text = wrap("Ed", key_id, legacy_sig);
  }

  // The global signature covers the raw signature followed by the trusted comment, so the verifier
  // under test does a second Ed25519 check that the floors leave out.
  std::string wrap(const std::string& algorithm, const std::string& key_id,
                   const std::string& sig) {
    const std::string comment = "timestamp:1700000000\tfile:bench.bin\thashed";
    const std::string global = ed25519_sign(secret, sig + comment);
    return movark::common::encode_base64("untrusted comment: signature from minisign secret key\n" +
                                         movark::common::encode_base64(algorithm + key_id + sig) +
                                         "\ntrusted comment: " + comment + "\n" +
                                         movark::common::encode_base64(global) + "\n");
  }
};

// Built once, on first use, and shared by all four benchmarks; the first call comes before a
// timing loop, so key generation and signing stay out of the timings.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_VerifySignedTextPrehashed(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    // Each iteration decodes and parses both texts again, so that parsing is part of the measured
    // cost over the floor.
    auto r = movark::ui_patch::verify_signed_text(f.document, f.prehashed_text, f.pubkey_text);
    if (!r.ok()) state.SkipWithError(r.error().c_str());
  }
  // Bytes per run are iterations times kDocumentSize; for example, 400 iterations report 400 ×
  // 1048576 = 419430400 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDocumentSize));
}

void BM_FloorBlake2bAndEd25519(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    bool ok = ed25519_verify(f.public_key, f.prehashed_sig, blake2b512(f.document));
    if (!ok) state.SkipWithError("floor verification failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDocumentSize));
}

void BM_VerifySignedTextLegacy(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    auto r = movark::ui_patch::verify_signed_text(f.document, f.legacy_text, f.pubkey_text);
    if (!r.ok()) state.SkipWithError(r.error().c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDocumentSize));
}

void BM_FloorEd25519(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    bool ok = ed25519_verify(f.public_key, f.legacy_sig, f.document);
    if (!ok) state.SkipWithError("floor verification failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDocumentSize));
}

// Repetitions run interleaved and the best of each is compared, so that load
// from other processes does not fall on one side of a ratio only.
BENCHMARK(BM_VerifySignedTextPrehashed)->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Repetitions(9);
BENCHMARK(BM_FloorBlake2bAndEd25519)->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Repetitions(9);
BENCHMARK(BM_VerifySignedTextLegacy)->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Repetitions(9);
BENCHMARK(BM_FloorEd25519)->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Repetitions(9);

}  // namespace

int main(int argc, char** argv) {
  movark::bench::BestRunReporter reporter;
  movark::bench::run_interleaved(argc, argv, reporter);
  // Prints "unavailable" when any of the two best times or their ratio is missing, rather than
  // print a partial line.
  auto ratio = [&](const char* label, const char* measured, const char* floor) {
    auto m = reporter.seconds(measured), f = reporter.seconds(floor);
    auto r = reporter.ratio(measured, floor);
    if (!m || !f || !r) {
      std::printf("ratio %-28s unavailable\n", label);
      return;
    }
    // Best times come back in seconds and are scaled to microseconds for the line; for example,
    // 0.0025 s prints as 2500.0 us.
    std::printf("ratio %-28s %.3f (verify %.1f us / floor %.1f us, best of each; aim <= 1.1)\n", label,
                *r, *m * 1e6, *f * 1e6);
  };
  // Each measured benchmark is paired with the floor that does the same cryptographic work for its
  // signature kind.
  ratio("prehashed \"ED\", 1 MiB:", "BM_VerifySignedTextPrehashed", "BM_FloorBlake2bAndEd25519");
  ratio("legacy \"Ed\", 1 MiB:", "BM_VerifySignedTextLegacy", "BM_FloorEd25519");
  benchmark::Shutdown();
  return 0;
}
