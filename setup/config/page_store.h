#pragma once
// The setup page's five files, compiled in Brotli-compressed, with the script
// digests that the page's content-security policy names. The tables are
// constant data generated at build time (setup/config/embed_page.cpp); every
// get decompresses anew.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace movark::setup {

struct PageFile {
  std::string_view path;                // "/index.html"
  std::span<const uint8_t> compressed;  // one Brotli stream
};

struct PageHashes {
  std::string_view path;
  std::span<const std::string_view> sources;  // one per inline script element
};

struct PageTables {
  std::span<const PageFile> files;
  std::span<const std::string_view> script_hashes;  // "'sha256-…'" per script file
  std::span<const PageHashes> page_hashes;
};

// The tables of this build (generated source).
const PageTables& page_tables();

class PageStore {
 public:
  PageStore(const PageTables& tables, std::string csp);

  // The file's bytes; nothing for an unknown key or a damaged stream.
  std::optional<std::vector<uint8_t>> get(std::string_view path) const;
  std::span<const PageFile> files() const { return tables_.files; }
  // The script hashes followed by the page's own inline-script hashes.
  std::vector<std::string> policy_hashes(std::string_view path) const;
  // The configured policy with the hashes added to script-src.
  std::string page_policy(std::string_view path) const;

 private:
  PageTables tables_;
  std::string csp_;
};

}  // namespace movark::setup
