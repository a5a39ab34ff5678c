#pragma once
// The web interface's build output, compiled into the program Brotli-compressed,
// with the script digests that the pages' content-security policy needs.
//
// The tables are constant data made by tools/embed_assets at build time; the
// store only looks them up. Every call decompresses anew: nothing is cached,
// so the program carries only the compressed bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace movark::config {

struct EmbeddedFile {
  std::string_view path;                // "/" + path in the build output, "/" separated
  std::span<const uint8_t> compressed;  // one complete Brotli stream of the file
};

struct EmbeddedPageHashes {
  std::string_view path;                      // an HTML file's path
  std::span<const std::string_view> sources;  // one source per inline script element
};

// Views onto constant tables; whoever builds them keeps the data alive.
struct EmbeddedFiles {
  std::span<const EmbeddedFile> files;
  // "'sha256-<base64>'" of every *.js file, in the build's walk order.
  std::span<const std::string_view> script_hashes;
  std::span<const EmbeddedPageHashes> page_hashes;
};

// The tables of this build (defined in the generated source).
const EmbeddedFiles& embedded_files();

class EmbeddedAssetStore {
 public:
  // `csp` is the configured production policy that page_policy extends.
  EmbeddedAssetStore(const EmbeddedFiles& tables, std::string csp);

  // The file's bytes, decompressed for this call. The key must match exactly
  // (leading "/", same letter case); a stream that fails to decompress is
  // answered like a missing key.
  std::optional<std::vector<uint8_t>> get(std::string_view path) const;

  // Every script file's source followed by the inline-script sources of the
  // page at `path` (none when it has no entry).
  std::vector<std::string> csp_hashes(std::string_view path) const;

  // The configured policy with `script-src` holding 'self' and csp_hashes(path).
  std::string page_policy(std::string_view path) const;

  const std::string& csp() const { return csp_; }

 private:
  EmbeddedFiles tables_;
  std::string csp_;
  std::unordered_map<std::string_view, std::span<const uint8_t>> files_by_path_;
  std::unordered_map<std::string_view, std::span<const std::string_view>> page_hashes_by_path_;
};

}  // namespace movark::config
