#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "desktop/config/embedded_asset_store.h"
#include "desktop/src/ui_patch/manifest.h"
#include "desktop/src/ui_patch/serve.h"
#include "desktop/src/ui_patch/ui_patch_state.h"

namespace fs = std::filesystem;
using movark::config::EmbeddedAssetStore;
using movark::config::EmbeddedFiles;
using namespace movark::ui_patch;

namespace {

const char* kCsp = "default-src 'self'; script-src 'self'; img-src 'self' data:";
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest-of-image";

std::string sha256_hex(const std::string& bytes) {
  unsigned char d[32];
  unsigned len = 0;
  EVP_Digest(bytes.data(), bytes.size(), d, &len, EVP_sha256(), nullptr);
  std::string out;
  char buf[3];
  for (unsigned i = 0; i < len; ++i) {
    snprintf(buf, sizeof buf, "%02x", d[i]);
    out += buf;
  }
  return out;
}

// An embedded store over files given in the test, owning its tables.
struct FixtureStore {
  explicit FixtureStore(std::map<std::string, std::string> files,
                        std::map<std::string, std::vector<std::string>> pages = {}) {
    for (auto& [path, content] : files) {
      std::vector<uint8_t> out(BrotliEncoderMaxCompressedSize(content.size()) + 16);
      size_t size = out.size();
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                            reinterpret_cast<const uint8_t*>(content.data()), &size, out.data());
      out.resize(size);
      paths.push_back(path);
      streams.push_back(std::move(out));
    }
    owned_pages = std::move(pages);
    for (auto& [path, sources] : owned_pages) {
      page_paths.push_back(path);
      page_sources.emplace_back(sources.begin(), sources.end());
    }
    for (size_t i = 0; i < paths.size(); ++i) files_.push_back({paths[i], streams[i]});
    for (size_t i = 0; i < page_paths.size(); ++i)
      pages_.push_back({page_paths[i], page_sources[i]});
    tables.files = files_;
    tables.page_hashes = pages_;
    store = std::make_unique<EmbeddedAssetStore>(tables, kCsp);
  }
  std::map<std::string, std::vector<std::string>> owned_pages;
  std::vector<std::string> paths, page_paths;
  std::vector<std::vector<uint8_t>> streams;
  std::vector<std::vector<std::string_view>> page_sources;
  std::vector<movark::config::EmbeddedFile> files_;
  std::vector<movark::config::EmbeddedPageHashes> pages_;
  EmbeddedFiles tables;
  std::unique_ptr<EmbeddedAssetStore> store;
};

struct Served {
  int status = 0;
  std::map<std::string, std::string> headers;
  std::vector<std::string> header_order;
  std::string body;
};

Served serve(const ServeInputs& in, const std::string& path) {
  platform::SchemeRequest request;
  request.url = "zozavaza://localhost" + path;
  request.path = path;
  Served out;
  platform::SchemeResponder responder([&](platform::SchemeResponse r) {
    out.status = r.status;
    for (auto& [k, v] : r.headers) {
      out.headers[k] = v;
      out.header_order.push_back(k);
    }
    out.body.assign(r.body.begin(), r.body.end());
  });
  serve_ui_request(in, request, responder);
  return out;
}

class ServeUi : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = fs::temp_directory_path() / ("serve-ui-" + std::to_string(::getpid()) + "-" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(ui);
    fs::create_directories(ui / "objects");
  }
  void TearDown() override { fs::remove_all(ui); }

  // Adds a patch file: its object is written under its digest.
  void patch_file(UiManifest& m, const std::string& key, const std::string& content) {
    std::string digest = sha256_hex(content);
    std::ofstream(ui / "objects" / digest, std::ios::binary) << content;
    m.files[key] = ManifestEntry{digest, content.size()};
  }

  ServeInputs inputs(const FixtureStore& store, const UiPatchState* patch = nullptr) {
    ServeInputs in;
    in.store = store.store.get();
    in.patch = patch;
    in.ui_folder = ui;
    return in;
  }

  fs::path ui;
  FixtureStore embedded{{{"/index.html", "<p>main</p>"},
                         {"/widget.html", "<p>widget</p>"},
                         {"/home.html", "<p>home</p>"},
                         {"/a b.js", "let ab;"},
                         {"/logo.png", kPng},
                         {"/app.js", "let app;"}},
                        {{"/index.html", {"'sha256-main'"}}, {"/widget.html", {"'sha256-widget'"}}}};
};

}  // namespace

TEST_F(ServeUi, embedded_files_carry_the_main_page_policy_and_the_requested_names_type) {
  const std::string main_policy = embedded.store->page_policy("/index.html");
  ASSERT_NE(main_policy, embedded.store->page_policy("/widget.html"));
  struct Case {
    const char* path;
    const char* body;
    const char* type;
  } cases[] = {
      {"/", "<p>main</p>", "text/html"},
      {"", "<p>main</p>", "text/html"},
      {"/index.html", "<p>main</p>", "text/html"},
      {"/widget.html", "<p>widget</p>", "text/html"},
      {"/home", "<p>home</p>", "text/html"},
      {"/a%20b.js", "let ab;", "text/javascript"},
      {"/app.js", "let app;", "text/javascript"},
      // A name that matches nothing falls back to the main page, typed by the name.
      {"/nothing.js", "<p>main</p>", "text/javascript"},
      {"/index.html?x=1", "<p>main</p>", "text/html"},
  };
  for (const auto& c : cases) {
    auto r = serve(inputs(embedded), c.path);
    EXPECT_EQ(r.status, 200) << c.path;
    EXPECT_EQ(r.body, c.body) << c.path;
    EXPECT_EQ(r.headers["Content-Type"], c.type) << c.path;
    EXPECT_EQ(r.headers["Cache-Control"], "no-store") << c.path;
    if (std::string(c.type) == "text/html") {
      EXPECT_EQ(r.headers["Content-Security-Policy"], main_policy) << c.path;
      EXPECT_EQ(r.header_order, (std::vector<std::string>{"Content-Type", "Cache-Control",
                                                          "Content-Security-Policy"}));
    } else {
      EXPECT_EQ(r.headers.count("Content-Security-Policy"), 0u) << c.path;
    }
  }
  auto png = serve(inputs(embedded), "/logo.png");
  EXPECT_EQ(png.headers["Content-Type"], "image/png");
}

TEST_F(ServeUi, a_store_without_the_main_page_answers_not_found) {
  FixtureStore bare{{{"/app.js", "x"}}};
  auto r = serve(inputs(bare), "/missing.js");
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.body, "Not found");
  EXPECT_EQ(r.header_order, std::vector<std::string>{"Content-Type"});
  EXPECT_EQ(r.headers["Content-Type"], "text/plain; charset=utf-8");
  EXPECT_EQ(serve(inputs(bare), "/app.js").body, "x");
}

TEST_F(ServeUi, active_patch_serves_intact_objects_and_falls_back_per_file) {
  auto manifest = std::make_shared<UiManifest>();
  patch_file(*manifest, "index.html", "<p>patched main</p>");
  patch_file(*manifest, "home.html", "<p>patched home</p>");
  patch_file(*manifest, "a%20b.js", "let patched;");
  patch_file(*manifest, "app.js", "let patched_app;");
  patch_file(*manifest, "Logo.png", "never");
  // An object damaged on disk after activation is never served.
  std::ofstream(ui / "objects" / manifest->files["app.js"].sha256, std::ios::trunc) << "tampered";
  UiPatchState state;
  state.active = manifest;
  const std::string main_policy = embedded.store->page_policy("/index.html");

  struct Case {
    const char* path;
    const char* body;
    const char* type;
  } cases[] = {
      {"/", "<p>patched main</p>", "text/html; charset=utf-8"},
      {"/index.html", "<p>patched main</p>", "text/html; charset=utf-8"},
      {"/home", "<p>patched home</p>", "text/html; charset=utf-8"},
      {"/home/", "<p>home</p>", "text/html"},            // home/, home/.html, home//index.html: none
      {"/a%20b.js", "let patched;", "text/javascript; charset=utf-8"},  // raw key in the patch
      {"/app.js", "let app;", "text/javascript"},        // damaged object: embedded file
      {"/logo.png", kPng.c_str(), "image/png"},          // keys compare exactly
  };
  for (const auto& c : cases) {
    auto r = serve(inputs(embedded, &state), c.path);
    EXPECT_EQ(r.body, c.body) << c.path;
    EXPECT_EQ(r.headers["Content-Type"], c.type) << c.path;
    if (std::string(c.type).rfind("text/html", 0) == 0) {
      EXPECT_EQ(r.headers["Content-Security-Policy"], main_policy) << c.path;
    }
  }

  // Without a ui folder the patch is skipped.
  ServeInputs no_folder = inputs(embedded, &state);
  no_folder.ui_folder = platform::make_error("no folder");
  EXPECT_EQ(serve(no_folder, "/").body, "<p>main</p>");
}

TEST(BuildUiResponse, a_value_that_cannot_be_a_header_empties_the_response) {
  auto ok = build_ui_response(std::string("p"), {'x'}, "text/html; charset=utf-8");
  EXPECT_EQ(ok.headers.size(), 3u);
  auto bad = build_ui_response(std::string("a\nb"), {'x'}, "text/html");
  EXPECT_EQ(bad.status, 200);
  EXPECT_TRUE(bad.headers.empty());
  EXPECT_TRUE(bad.body.empty());
  // A tab is allowed; the policy only goes on HTML.
  EXPECT_EQ(build_ui_response(std::string("a\tb"), {}, "text/html").headers.size(), 3u);
  EXPECT_EQ(build_ui_response(std::string("a\nb"), {}, "text/css").headers.size(), 2u);
}

TEST(ContentTypes, patched_files_follow_the_extension_table) {
  struct Case {
    const char* key;
    const char* type;
  } cases[] = {
      {"a.js", "text/javascript; charset=utf-8"}, {"a.MJS", "text/javascript; charset=utf-8"},
      {"a.map", "application/json; charset=utf-8"}, {"x.woff2", "font/woff2"},
      {"a.htm", "application/octet-stream"},       {"noext", "application/octet-stream"},
      {"a.", "application/octet-stream"},          {"i.ICO", "image/x-icon"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for_path(c.key), c.type) << c.key;
}

TEST_F(ServeUi, a_policy_computed_once_at_start_serves_like_one_computed_per_request) {
  const auto once = main_page_policy(*embedded.store);
  ASSERT_TRUE(once.has_value());
  ServeInputs in = inputs(embedded);
  in.main_policy = &once;
  for (const char* path : {"/", "/widget.html", "/home"})
    EXPECT_EQ(serve(in, path).headers["Content-Security-Policy"],
              serve(inputs(embedded), path).headers["Content-Security-Policy"])
        << path;
  FixtureStore bare{{{"/app.js", "x"}}};
  EXPECT_FALSE(main_page_policy(*bare.store).has_value());
}
