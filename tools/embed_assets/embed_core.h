#pragma once
// The work of the asset embedding tool, as a library so that tests can build
// the same tables from a fixture folder without going through generated code.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/result.h"

namespace movark::embed {

struct AssetFile {
  std::string path;  // "/" + relative path, "/" separated
  std::vector<uint8_t> compressed;
  std::size_t size = 0;  // uncompressed
};

struct AssetTables {
  std::vector<AssetFile> files;            // in walk order
  std::vector<std::string> script_hashes;  // one per *.js file, in walk order
  // HTML path → one source per script element without src, in document order.
  std::vector<std::pair<std::string, std::vector<std::string>>> page_hashes;
};

// Walks `folder` (names in each folder sorted without regard to case),
// compresses every file and computes the digests. Fails when the folder has
// no "/index.html" or a file cannot be read.
platform::Result<AssetTables> collect_assets(const std::filesystem::path& folder,
                                             int brotli_quality = 11);

// The text of every script element without a src attribute, in document
// order, with CR LF and lone CR turned into LF as an HTML parser does.
std::vector<std::string> inline_script_texts(std::string_view html);

// "'sha256-<base64 of the SHA-256 digest>'"
std::string sha256_source(std::string_view bytes);

// C++ source defining movark::config::embedded_files() over the tables.
std::string generate_source(const AssetTables& tables);

}  // namespace movark::embed
