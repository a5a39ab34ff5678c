#include "desktop/config/embedded_asset_store.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

#include "desktop/config/policy_text.h"

namespace movark::config {
namespace {

// Directive names and keywords are case-insensitive in a policy.
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

EmbeddedAssetStore::EmbeddedAssetStore(const EmbeddedFiles& tables, std::string csp)
    : tables_(tables), csp_(std::move(csp)) {
  files_by_path_.reserve(tables_.files.size());
  for (const auto& file : tables_.files) files_by_path_.emplace(file.path, file.compressed);
  for (const auto& page : tables_.page_hashes)
    page_hashes_by_path_.emplace(page.path, page.sources);
}

std::optional<std::vector<uint8_t>> EmbeddedAssetStore::get(std::string_view path) const {
  auto it = files_by_path_.find(path);
  if (it == files_by_path_.end()) return std::nullopt;
  std::span<const uint8_t> input = it->second;

  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  // The buffer starts at the compressed size and grows geometrically. The
  // decoder writes into its own window and hands the bytes over, so the
  // buffer is only ever appended to, never zero-filled.
  std::vector<uint8_t> out;
  out.reserve(input.size());
  std::size_t available_in = input.size();
  const uint8_t* next_in = input.data();
  for (;;) {
    std::size_t available_out = 0;
    BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, nullptr, nullptr);
    while (BrotliDecoderHasMoreOutput(decoder.get())) {
      std::size_t taken = 0;
      const uint8_t* chunk = BrotliDecoderTakeOutput(decoder.get(), &taken);
      out.insert(out.end(), chunk, chunk + taken);
    }
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      // Bytes after the end of the stream mean the table is not what the build wrote.
      if (available_in != 0) return std::nullopt;
      return out;
    }
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      // An error, or a stream that ends before its last block.
      return std::nullopt;
    }
  }
}

std::vector<std::string> EmbeddedAssetStore::csp_hashes(std::string_view path) const {
  std::vector<std::string> sources(tables_.script_hashes.begin(), tables_.script_hashes.end());
  if (auto it = page_hashes_by_path_.find(path); it != page_hashes_by_path_.end()) {
    sources.insert(sources.end(), it->second.begin(), it->second.end());
  }
  return sources;
}

std::string EmbeddedAssetStore::page_policy(std::string_view path) const {
  auto directives = parse_policy(csp_);
  auto hashes = csp_hashes(path);
  if (!hashes.empty()) {
    auto script_src =
        std::find_if(directives.begin(), directives.end(),
                     [](const PolicyDirective& d) { return iequals(d.name, "script-src"); });
    if (script_src == directives.end()) {
      directives.push_back({"script-src", {}});
      script_src = directives.end() - 1;
    }
    auto& sources = script_src->sources;
    if (std::none_of(sources.begin(), sources.end(),
                     [](const std::string& s) { return iequals(s, "'self'"); })) {
      sources.push_back("'self'");
    }
    sources.insert(sources.end(), std::make_move_iterator(hashes.begin()),
                   std::make_move_iterator(hashes.end()));
  }
  return join_policy(directives);
}

}  // namespace movark::config
