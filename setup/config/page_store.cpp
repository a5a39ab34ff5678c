/*
 * Serves the setup page's built-in files and builds each page's content-security policy. A lookup
 * walks the tables for an exact path match and decompresses that file's Brotli stream fresh on
 * every call. policy_hashes collects the hashes shared by all script files plus those listed for
 * one page, and page_policy splices them into the configured policy. The store copies only the
 * spans in PageTables, so the data they point to must outlive it.
 */
#include "setup/config/page_store.h"

#include <brotli/decode.h>

#include <memory>

namespace movark::setup {

PageStore::PageStore(const PageTables& tables, std::string csp)
    : tables_(tables), csp_(std::move(csp)) {}

std::optional<std::vector<uint8_t>> PageStore::get(std::string_view path) const {
  for (const auto& file : tables_.files) {
    if (file.path != path) continue;
    // A new decoder for each call; the unique_ptr destroys it on every return path.
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder) return std::nullopt;
    std::vector<uint8_t> out;
    std::size_t available_in = file.compressed.size();
    const uint8_t* next_in = file.compressed.data();
    for (;;) {
      // Zero output space with a null output pointer makes the decoder keep its output internally;
      // the loop below drains it with BrotliDecoderTakeOutput.
      std::size_t available_out = 0;
      auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                  &available_out, nullptr, nullptr);
      while (BrotliDecoderHasMoreOutput(decoder.get())) {
        std::size_t taken = 0;
        const uint8_t* chunk = BrotliDecoderTakeOutput(decoder.get(), &taken);
        out.insert(out.end(), chunk, chunk + taken);
      }
      // A finished stream with input bytes left after it counts as damaged.
      if (result == BROTLI_DECODER_RESULT_SUCCESS)
        return available_in == 0 ? std::optional(std::move(out)) : std::nullopt;
      // NEEDS_MORE_INPUT here means the stream is truncated, because the whole input was already
      // given; it fails just like ERROR.
      if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
    }
  }
  return std::nullopt;
}

std::vector<std::string> PageStore::policy_hashes(std::string_view path) const {
  // An unknown path gets only the shared hashes; every page entry with a matching path adds its
  // own.
  std::vector<std::string> out(tables_.script_hashes.begin(), tables_.script_hashes.end());
  for (const auto& page : tables_.page_hashes)
    if (page.path == path) out.insert(out.end(), page.sources.begin(), page.sources.end());
  return out;
}

std::string PageStore::page_policy(std::string_view path) const {
  // The configured policy is a constant whose script-src is "'self'" alone;
  // the hashes go right after it.
  std::string policy = csp_;
  std::string hashes;
  for (const auto& h : policy_hashes(path)) hashes += " " + h;
  const std::string directive = "script-src 'self'";
  // With the hashes " 'sha256-A' 'sha256-B'", the text "script-src 'self'; style-src" becomes
  // "script-src 'self' 'sha256-A' 'sha256-B'; style-src".
  auto at = policy.find(directive);
  if (at == std::string::npos) return policy + "; script-src 'self'" + hashes;
  policy.insert(at + directive.size(), hashes);
  return policy;
}

}  // namespace movark::setup
