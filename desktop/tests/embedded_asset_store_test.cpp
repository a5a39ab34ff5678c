#include "desktop/config/embedded_asset_store.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "desktop/tests/support/join_text.h"
#include "tools/embed_assets/embed_core.h"

namespace movark::config {
namespace {

namespace fs = std::filesystem;

// This build's copy of the web export (renderer/out is shared scratch space).
const fs::path kRendererOut = fs::path(BINARY_DIR) / "renderer-out";
const fs::path kFixture = fs::path(SOURCE_DIR) / "desktop" / "tests" / "fixtures" / "assets";

// A policy of the production shape with hosts of our own.
const std::string kTestCsp =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "style-src-elem 'self' 'unsafe-inline'; img-src 'self' asset: http://asset.localhost data: "
    "https://example.test https://*.example.test; connect-src 'self' https://example.test "
    "wss://example.test; font-src 'self' data:; frame-src 'none'; object-src 'none'; "
    "base-uri 'self'; form-action 'self'";

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string as_string(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string sha256_source(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  unsigned char b64[64];
  int n = EVP_EncodeBlock(b64, digest, sizeof digest);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), n) + "'";
}

std::string lower(std::string s) {
  for (char& c : s) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  return s;
}

// Every file under `root` as "/a/b", ordered component by component with
// letter case ignored (bytes break ties): the order the build walks in.
std::vector<std::string> files_in_walk_order(const fs::path& root) {
  std::vector<std::vector<std::string>> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::vector<std::string> parts;
    for (const auto& part : fs::relative(entry.path(), root)) parts.push_back(part.string());
    paths.push_back(parts);
  }
  std::sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](const std::string& x, const std::string& y) {
                                          auto lx = lower(x), ly = lower(y);
                                          return lx != ly ? lx < ly : x < y;
                                        });
  });
  std::vector<std::string> keys;
  for (const auto& parts : paths) {
    std::string key;
    for (const auto& part : parts) key += "/" + part;
    keys.push_back(key);
  }
  return keys;
}

std::map<std::string, std::vector<std::string>> parse_policy(const std::string& policy) {
  std::map<std::string, std::vector<std::string>> directives;
  std::size_t pos = 0;
  while (pos <= policy.size()) {
    std::size_t end = std::min(policy.find(';', pos), policy.size());
    std::vector<std::string> words;
    std::string piece = policy.substr(pos, end - pos), word;
    for (char c : piece + " ") {
      if (c == ' ') {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    if (!words.empty()) {
      EXPECT_FALSE(directives.count(words[0])) << "directive twice: " << words[0];
      directives[words[0]] = {words.begin() + 1, words.end()};
    }
    pos = end + 1;
  }
  return directives;
}

// Tables built from a folder with the tool's own code, kept alive with the
// views the store reads.
struct OwnedTables {
  embed::AssetTables owned;
  std::vector<EmbeddedFile> files;
  std::vector<std::string_view> scripts;
  std::vector<std::vector<std::string_view>> page_sources;
  std::vector<EmbeddedPageHashes> pages;

  explicit OwnedTables(embed::AssetTables tables) : owned(std::move(tables)) {
    for (const auto& f : owned.files) files.push_back({f.path, f.compressed});
    for (const auto& s : owned.script_hashes) scripts.push_back(s);
    for (const auto& [path, sources] : owned.page_hashes) {
      page_sources.emplace_back(sources.begin(), sources.end());
    }
    for (std::size_t i = 0; i < owned.page_hashes.size(); ++i) {
      pages.push_back({owned.page_hashes[i].first, page_sources[i]});
    }
  }
  OwnedTables(const OwnedTables&) = delete;

  EmbeddedFiles view() const { return {files, scripts, pages}; }
};

std::unique_ptr<OwnedTables> fixture_tables() {
  auto tables = embed::collect_assets(kFixture);
  EXPECT_TRUE(tables.ok()) << tables.error();
  return std::make_unique<OwnedTables>(std::move(*tables));
}

// --- The build's own tables, against renderer/out ---------------------------

TEST(EmbeddedAssetStore, every_exported_file_is_stored_and_decompresses_to_its_bytes) {
  ASSERT_TRUE(fs::exists(kRendererOut / "index.html")) << "renderer/out is built by the build";
  const auto& tables = embedded_files();
  EmbeddedAssetStore store(tables, kTestCsp);

  std::vector<std::string> stored;
  for (const auto& file : tables.files) stored.emplace_back(file.path);
  EXPECT_EQ(stored, files_in_walk_order(kRendererOut));
  for (const auto& key : stored) {
    auto bytes = store.get(key);
    ASSERT_TRUE(bytes.has_value()) << key;
    EXPECT_EQ(as_string(*bytes), read_bytes(kRendererOut / key.substr(1))) << key;
  }
  for (const char* page : {"/index.html", "/home.html", "/widget.html", "/404.html"}) {
    EXPECT_TRUE(store.get(page).has_value()) << page;
  }
}

TEST(EmbeddedAssetStore, script_hashes_cover_every_script_file_in_walk_order) {
  std::vector<std::string> expected;
  for (const auto& key : files_in_walk_order(kRendererOut)) {
    if (key.ends_with(".js"))
      expected.push_back(sha256_source(read_bytes(kRendererOut / key.substr(1))));
  }
  const auto& tables = embedded_files();
  std::vector<std::string> actual(tables.script_hashes.begin(), tables.script_hashes.end());
  EXPECT_EQ(actual, expected);
  ASSERT_FALSE(actual.empty());
  for (const auto& source : actual) EXPECT_EQ(source.size(), 53u) << source;
}

TEST(EmbeddedAssetStore, keys_match_exactly) {
  EmbeddedAssetStore store(embedded_files(), kTestCsp);
  for (const char* key : {"index.html", "/", "", "/INDEX.html", "/Index.html", "/index.htm",
                          "/index.html/", "//index.html", "/./index.html"}) {
    EXPECT_FALSE(store.get(key).has_value()) << key;
  }
}

// The only inline script left in an exported page is its JSON data block.
std::string data_block_text(const std::string& html) {
  const std::string open = "<script id=\"__NEXT_DATA__\" type=\"application/json\">";
  auto start = html.find(open);
  EXPECT_NE(start, std::string::npos);
  start += open.size();
  return html.substr(start, html.find("</script>", start) - start);
}

TEST(EmbeddedAssetStore, page_sources_are_every_script_plus_the_page_data_block) {
  EmbeddedAssetStore store(embedded_files(), kTestCsp);
  const auto& scripts = embedded_files().script_hashes;
  for (const char* page : {"/index.html", "/home.html", "/widget.html", "/404.html"}) {
    auto hashes = store.csp_hashes(page);
    ASSERT_EQ(hashes.size(), scripts.size() + 1) << page;
    EXPECT_TRUE(std::equal(scripts.begin(), scripts.end(), hashes.begin())) << page;
    EXPECT_EQ(hashes.back(), sha256_source(data_block_text(read_bytes(kRendererOut / (page + 1)))))
        << page;
  }
  auto other = store.csp_hashes("/logo.png");
  EXPECT_TRUE(std::equal(other.begin(), other.end(), scripts.begin(), scripts.end()));
}

TEST(EmbeddedAssetStore, page_policy_changes_only_script_src) {
  EmbeddedAssetStore store(embedded_files(), kTestCsp);
  auto configured = parse_policy(kTestCsp);
  auto served = parse_policy(store.page_policy("/index.html"));

  std::vector<std::string> script_src = {"'self'"};
  for (const auto& h : store.csp_hashes("/index.html")) script_src.push_back(h);
  EXPECT_EQ(served["script-src"], script_src);
  served.erase("script-src");
  configured.erase("script-src");
  EXPECT_EQ(served, configured);
}

// --- Policy rules, over small hand-made tables ------------------------------

TEST(EmbeddedAssetStore, page_policy_rules) {
  const std::string_view scripts[] = {"'sha256-A'", "'sha256-B'"};
  const std::string_view page[] = {"'sha256-P'"};
  const EmbeddedPageHashes pages[] = {{"/index.html", page}};
  const EmbeddedFiles with_scripts{{}, scripts, pages};
  const EmbeddedFiles without_scripts{};

  struct Case {
    const char* name;
    const EmbeddedFiles& tables;
    std::string csp;
    std::string path;
    std::string expected_script_src;  // "" = no script-src directive
    std::size_t directives;
  };
  const Case cases[] = {
      {"adds to configured self", with_scripts, "default-src 'self'; script-src 'self'",
       "/index.html", "'self' 'sha256-A' 'sha256-B' 'sha256-P'", 2},
      {"non-page gets only scripts", with_scripts, "script-src 'self'", "/a.css",
       "'self' 'sha256-A' 'sha256-B'", 1},
      {"missing directive is created", with_scripts, "default-src 'none'", "/index.html",
       "'self' 'sha256-A' 'sha256-B' 'sha256-P'", 2},
      {"self added after own sources", with_scripts, "script-src https://cdn.test", "/index.html",
       "https://cdn.test 'self' 'sha256-A' 'sha256-B' 'sha256-P'", 1},
      {"blanks and empty pieces trimmed", with_scripts,
       "  default-src   'self' ;;script-src\t'self' ; ", "/a.css", "'self' 'sha256-A' 'sha256-B'",
       2},
      {"no sources leaves script-src alone", without_scripts, "default-src 'self'", "/index.html",
       "", 1},
  };
  for (const auto& c : cases) {
    EmbeddedAssetStore store(c.tables, c.csp);
    auto directives = parse_policy(store.page_policy(c.path));
    EXPECT_EQ(directives.size(), c.directives) << c.name;
    if (c.expected_script_src.empty()) {
      EXPECT_FALSE(directives.count("script-src")) << c.name;
      continue;
    }
    std::string joined;
    for (const auto& s : directives["script-src"]) joined += (joined.empty() ? "" : " ") + s;
    EXPECT_EQ(joined, c.expected_script_src) << c.name;
  }
  EmbeddedAssetStore store(with_scripts, "default-src 'self'; img-src 'self' data:");
  EXPECT_EQ(store.page_policy("/index.html"),
            "default-src 'self'; img-src 'self' data:; "
            "script-src 'self' 'sha256-A' 'sha256-B' 'sha256-P'");
}

// --- The tool, over the fixture folder --------------------------------------

TEST(EmbedAssets, walks_without_regard_to_case_and_hashes_inline_scripts_on_lf_text) {
  // The fixture's CR LF must survive checkout for this test to mean anything.
  ASSERT_NE(read_bytes(kFixture / "index.html").find("\r\n"), std::string::npos);
  auto tables = fixture_tables();

  std::vector<std::string> keys;
  for (const auto& f : tables->owned.files) keys.push_back(f.path);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"/.gitattributes", "/app.js", "/data.bin", "/index.html",
                                      "/lib/alpha.js", "/lib/Zeta.js", "/sub/page.html"}));
  EXPECT_EQ(tables->owned.script_hashes,
            (std::vector<std::string>{sha256_source(read_bytes(kFixture / "app.js")),
                                      sha256_source(read_bytes(kFixture / "lib/alpha.js")),
                                      sha256_source(read_bytes(kFixture / "lib/Zeta.js"))}));
  // Scripts with a src attribute (any letter case) have no page source; a
  // data block and a module do.
  using Pages = std::vector<std::pair<std::string, std::vector<std::string>>>;
  EXPECT_EQ(
      tables->owned.page_hashes,
      (Pages{{"/index.html",
              {sha256_source("\nwindow.boot = 1;\n"),
               sha256_source("{\"page\":\"/\",\n\"query\":{}}"), sha256_source("a();\nb();")}}}));

  EmbeddedAssetStore store(tables->view(), kTestCsp);
  for (const auto& key : keys) {
    auto bytes = store.get(key);
    ASSERT_TRUE(bytes.has_value()) << key;
    EXPECT_EQ(as_string(*bytes), read_bytes(kFixture / key.substr(1))) << key;
  }
  EXPECT_EQ(store.csp_hashes("/index.html").size(), 6u);
  EXPECT_EQ(store.csp_hashes("/sub/page.html").size(), 3u);
}

TEST(EmbedAssets, corrupt_stream_answers_nothing_and_leaves_others_intact) {
  auto tables = fixture_tables();
  const std::string victim = "/index.html";
  auto& files = tables->owned.files;
  auto it =
      std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.path == victim; });
  ASSERT_NE(it, files.end());
  const auto intact = it->compressed;
  const std::size_t index = static_cast<std::size_t>(it - files.begin());

  std::vector<uint8_t> trailing = intact;
  trailing.push_back(0);
  const std::vector<std::vector<uint8_t>> corruptions = {
      {intact.begin(), intact.begin() + intact.size() / 2},  // cut short
      trailing,                                              // bytes after the stream's end
      {0x11, 0x00, 0x00, 0x00},                              // a window size the format forbids
      {},                                                    // nothing at all
  };
  for (const auto& corrupt : corruptions) {
    tables->files[index].compressed = corrupt;
    EmbeddedAssetStore store(tables->view(), kTestCsp);
    EXPECT_FALSE(store.get(victim).has_value()) << corrupt.size();
    for (const auto& f : files) {
      if (f.path == victim) continue;
      auto bytes = store.get(f.path);
      ASSERT_TRUE(bytes.has_value()) << f.path;
      EXPECT_EQ(as_string(*bytes), read_bytes(kFixture / f.path.substr(1)));
    }
    // The digests are fixed at build time and do not depend on the stream.
    EXPECT_EQ(store.csp_hashes(victim).size(), 6u);
  }
}

TEST(EmbedAssets, tool_refuses_a_folder_without_index_html) {
  const fs::path tool = fs::path(BINARY_DIR) / "tools" / "embed_assets" / "embed_assets";
  const fs::path output = fs::path(::testing::TempDir()) / "embedded_assets_test_out.cpp";
  fs::remove(output);
  const std::string command = movark::testing::join_text(
      {"'", tool.string(), "' '", (kFixture / "sub").string(), "' '", output.string(), "' 2>&1"});
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string message;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) message += buffer;
  int status = pclose(pipe);
  EXPECT_NE(status, 0);
  EXPECT_NE(message.find("no /index.html"), std::string::npos) << message;
  EXPECT_FALSE(fs::exists(output));
}

}  // namespace
}  // namespace movark::config
