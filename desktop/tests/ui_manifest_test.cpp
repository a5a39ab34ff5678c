#include <gtest/gtest.h>

#include <memory>

#include "build_options.h"
#include "desktop/src/release_control/document.h"
#include "desktop/src/ui_patch/manifest.h"
#include "desktop/tests/support/join_text.h"
#include "desktop/tests/support/ui_patch_fixture.h"

using namespace movark::ui_patch;
using movark::testing::join_text;
using movark::testing::kHashA;
using movark::testing::kHashB;
using movark::testing::ManifestDoc;
using movark::testing::shared_keys;
using movark::testing::UiFolder;
using platform::Json;

namespace {

const std::string kSite = build_options::kSiteHost;
const std::string k64(64, 'c');

// The gate over a folder, with a release-control state.
platform::Result<UiManifest> load(const UiFolder& folder, const std::string& text,
                                  std::optional<std::string> signature = std::nullopt) {
  ManifestGate gate;
  gate.pubkey = shared_keys().public_key_text();
  gate.control = &folder.control;
  gate.ui_folder = folder.ui();
  gate.site_host = kSite;
  return load_ui_manifest(text, signature ? *signature : shared_keys().sign(text), gate);
}

std::string refusal(const UiFolder& folder, const ManifestDoc& doc) {
  auto loaded = load(folder, doc.text());
  return loaded ? "accepted" : loaded.error();
}

}  // namespace

TEST(UiManifestReader, reads_both_forms_skips_unknown_keys_and_refuses_repeated_keys) {
  const std::string entry = R"({"sha256":")" + k64 + R"(","size":3,"x":1})";
  struct Case {
    std::string text;
    std::string error;  // empty: read
  } cases[] = {
      {R"( {"files":{"index.html":)" + entry +
           R"(},"schema":1,"nativeVersion":"1.0.21","frontendHash":"h","objectsBaseUrl":"u","extra":[1]} )",
       ""},
      {R"([1,"1.0.21","h",null,"u",{"index.html":[")" + k64 + R"(",3]}])", ""},
      {R"({"schema":1,"schema":1})", "duplicate field `schema`"},
      {R"({"schema":1,"nativeVersion":"1.0.21","frontendHash":"h","objectsBaseUrl":"u","files":{"a":{"size":1,"size":2}}})",
       "duplicate field `size`"},
      {R"({"schema":1,"nativeVersion":"1.0.21","frontendHash":"h","objectsBaseUrl":"u","files":{"a":{"sha256":"x"}}})",
       "missing field `size` at key `files.a`"},
      {R"({"schema":-1})", "at key `schema`"},
      {R"({"schema":1,"nativeVersion":"1.0.21","frontendHash":"h","objectsBaseUrl":"u"})",
       "missing field `files`"},
      {R"({"schema":1,"nativeVersion":"1.0.21","frontendHash":"h","generatedAt":5,"objectsBaseUrl":"u","files":{}})",
       "at key `generatedAt`"},
      {R"({"schema":1} x)", "trailing characters"},
      {R"([1,"1.0.21","h"])", "invalid length 3"},
  };
  for (const auto& c : cases) {
    auto m = parse_ui_manifest(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(m) << c.text << ": " << m.error();
      EXPECT_EQ(m->schema, 1u);
      EXPECT_EQ(m->files.at("index.html").sha256, k64);
      EXPECT_EQ(m->files.at("index.html").size, 3u);
    } else {
      ASSERT_FALSE(m) << c.text;
      EXPECT_NE(m.error().find(c.error), std::string::npos) << m.error();
    }
  }
  auto with_null = parse_ui_manifest(
      R"({"schema":1,"nativeVersion":"v","frontendHash":"h","generatedAt":null,"objectsBaseUrl":"u","files":{}})");
  ASSERT_TRUE(with_null);
  EXPECT_FALSE(with_null->generatedAt.has_value());
}

TEST(UiManifestReader, lower_cases_entry_digests_but_keeps_the_frontend_hash) {
  std::string upper(64, 'A');
  auto m = parse_ui_manifest(R"({"schema":1,"nativeVersion":"1.0.21","frontendHash":")" + upper +
                             R"(","objectsBaseUrl":"u","files":{"index.html":{"sha256":")" + upper +
                             R"(","size":1}}})");
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->files.at("index.html").sha256, std::string(64, 'a'));
  EXPECT_EQ(m->frontendHash, upper);
}

TEST(UiManifestChecks, safe_paths) {
  for (const char* unsafe : {"assets/../index.html", "./app.js", "a//b.js", "dir/", "C:x.js",
                             "a\\b.js", "/index.html", "", ".", "..", "a/./b"})
    EXPECT_FALSE(is_safe_path(unsafe)) << unsafe;
  for (const char* safe :
       {"_next/static/chunks/app.js", "Ürünler.html", "a.b.c", "...", ".hidden/x"})
    EXPECT_TRUE(is_safe_path(safe)) << safe;
  EXPECT_TRUE(is_safe_path(std::string(512, 'p')));
  EXPECT_FALSE(is_safe_path(std::string(513, 'p')));
}

TEST(UiManifestChecks, objects_base_url_prefixes_and_user_info) {
  struct Case {
    std::string url;
    bool allowed;
  } cases[] = {
      {"http://localhost:8787/any/path", true},
      {"http://127.0.0.1:1/", true},
      {"https://" + kSite + "/downloads/masaustu/objects", true},
      {"http://localhost/objects", false},
      {"https://localhost:8787/", kSite == "localhost" ? false : false},
      {"https://" + kSite, false},
      {"https://cdn." + kSite + "/", false},
      {"HTTP://localhost:1/", false},
      {"http://localhost:", true},
      {"http://localhost", false},
      // User info moves the host: what is fetched is evil.example.
      {"http://localhost:@evil.example/", false},
      {"http://127.0.0.1:8080@evil.example/", false},
      {"https://" + kSite + "/@evil.example/", true},
  };
  for (const auto& c : cases) EXPECT_EQ(objects_base_url_allowed(c.url, kSite), c.allowed) << c.url;
}

TEST(UiManifestGate, every_limit_at_and_just_past_its_edge) {
  UiFolder folder;
  auto with_files = [](std::size_t n) {
    ManifestDoc doc;
    for (std::size_t i = 1; i < n; ++i)
      doc.entry(join_text({"f", std::to_string(i), ".js"}), k64, 1);
    return doc;
  };
  EXPECT_EQ(refusal(folder, with_files(2000)), "accepted");
  EXPECT_EQ(refusal(folder, with_files(2001)), "manifest dosya sayısı sınır dışı");
  ManifestDoc empty;
  empty.json["files"] = Json::object();
  EXPECT_EQ(refusal(folder, empty), "manifest dosya sayısı sınır dışı");

  const std::string p512 = std::string(508, 'p') + ".css", p513 = std::string(509, 'p') + ".css";
  EXPECT_EQ(refusal(folder, ManifestDoc().entry(p512, k64, 1)), "accepted");
  EXPECT_EQ(refusal(folder, ManifestDoc().entry(p513, k64, 1)), "manifest yolu güvensiz: " + p513);

  EXPECT_EQ(refusal(folder, ManifestDoc().entry("big.bin", k64, 33554432)), "accepted");
  EXPECT_EQ(refusal(folder, ManifestDoc().entry("big.bin", k64, 33554433)),
            "dosya çok büyük: big.bin");

  ManifestDoc four_full;  // index.html (small) + 3 × 32 MiB + the rest up to exactly 128 MiB
  for (int i = 0; i < 3; ++i) four_full.entry(join_text({"f", std::to_string(i)}), k64, 33554432);
  uint64_t index_size = four_full.json["files"]["index.html"]["size"].get<uint64_t>();
  four_full.entry("g", k64, 33554432 - index_size);
  EXPECT_EQ(refusal(folder, four_full), "accepted");
  four_full.entry("h", k64, 1);
  EXPECT_EQ(refusal(folder, four_full), "yama toplam boyutu sınır dışı");
  ManifestDoc five;
  for (int i = 0; i < 5; ++i) five.entry(join_text({"f", std::to_string(i)}), k64, 33554432);
  EXPECT_EQ(refusal(folder, five), "yama toplam boyutu sınır dışı");
}

TEST(UiManifestGate, checks_run_in_order_and_name_the_first_faulty_entry) {
  UiFolder folder;
  auto doc = [] { return ManifestDoc(); };
  auto set = [](ManifestDoc d, const char* key, Json value) {
    d.json[key] = std::move(value);
    return d;
  };
  EXPECT_EQ(refusal(folder, set(doc(), "schema", 2)),
            "manifest şeması desteklenmiyor: 2 (beklenen 1)");
  EXPECT_EQ(refusal(folder, set(doc(), "nativeVersion", "1.0.20")),
            "native sürüm uyuşmuyor: manifest 1.0.20 · uygulama 1.0.21");
  EXPECT_EQ(refusal(folder, set(doc(), "frontendHash", std::string(63, 'a'))),
            "frontendHash geçersiz");
  EXPECT_EQ(refusal(folder, set(doc(), "frontendHash", std::string(64, 'A'))), "accepted");
  ManifestDoc no_index;
  no_index.json["files"] = Json{{"index.htm", {{"sha256", k64}, {"size", 1}}}};
  EXPECT_EQ(refusal(folder, no_index), "manifest index.html içermiyor");
  EXPECT_EQ(refusal(folder, set(doc(), "objectsBaseUrl", "http://localhost:@evil.example/")),
            "objectsBaseUrl izin verilen bir kaynağa işaret etmiyor");
  // Both faulty: the one that sorts first is named, all checks of an entry first.
  EXPECT_EQ(refusal(folder, doc().entry("b/../x", k64, 1).entry("a.js", "zz", 1)),
            "geçersiz sha256: a.js");
  EXPECT_EQ(
      refusal(folder, doc().entry("a.js", std::string(64, 'E'), 1 << 30).entry("B.js", "z", 1)),
      "geçersiz sha256: B.js");
}

TEST(UiManifestGate, signature_kill_switch_crash_list_and_floor_in_that_order) {
  UiFolder folder;
  ManifestGate no_key;
  EXPECT_EQ(load_ui_manifest("{}", "x", no_key).error(), "updater pubkey yapılandırılmamış");

  // A wrong signature is told before the text's own faults.
  const std::string not_json = "not json";
  auto wrong = load(folder, not_json, shared_keys().sign("other"));
  EXPECT_EQ(wrong.error(), "imza doğrulanamadı: The signature verification failed");
  auto bad_json = load(folder, not_json);
  EXPECT_EQ(bad_json.error().rfind("manifest ayrıştırılamadı: ", 0), 0u) << bad_json.error();

  // Kill switch before blocked.json: the document lists the hash with blanks.
  folder.write("blocked.json", std::string("[\"") + kHashA + "\"]");
  auto control = std::make_shared<movark::release_control::ReleaseControl>();
  control->uiPatch.blockedHashes = {std::string(" ") + kHashA + "\n"};
  folder.control.control = control;
  EXPECT_EQ(refusal(folder, ManifestDoc(kHashA)), "UI yaması sunucu tarafından kapatılmış");
  control->uiPatch.blockedHashes = {};
  control->uiPatch.enabled = false;
  EXPECT_EQ(refusal(folder, ManifestDoc(kHashB)), "UI yaması sunucu tarafından kapatılmış");
  folder.control.control = nullptr;
  EXPECT_EQ(refusal(folder, ManifestDoc(kHashA)),
            "bu yama daha önce açılışta çökmüştü, tekrar denenmiyor");

  // The floor: equal passes, older is refused with both values shown.
  folder.write("manifest-floor", " 2025-03-01T10:00:00Z\n");
  EXPECT_EQ(refusal(folder, ManifestDoc(kHashB, "2025-03-01T10:00:00Z")), "accepted");
  EXPECT_EQ(refusal(folder, ManifestDoc(kHashB, "2025-02-28T23:59:59Z")),
            "manifest bayat ya da damgasız (generatedAt=Some(\"2025-02-28T23:59:59Z\"), "
            "taban=Some(\"2025-03-01T10:00:00Z\"))");
  folder.write("manifest-floor", "no stamp");
  ManifestDoc unstamped(kHashB);
  unstamped.json.erase("generatedAt");
  EXPECT_EQ(refusal(folder, unstamped),
            "manifest bayat ya da damgasız (generatedAt=None, taban=None)");
  EXPECT_EQ(
      refusal(folder, ManifestDoc(kHashB, "2025-03-01 \"x\\\n")),
      "manifest bayat ya da damgasız (generatedAt=Some(\"2025-03-01 \\\"x\\\\\\n\"), taban=None)");

  // Without the folder `ui` the gate answers its text once the kill switch passed.
  ManifestGate no_folder;
  no_folder.pubkey = shared_keys().public_key_text();
  no_folder.ui_folder = platform::make_error("app_data_dir okunamadı: HOME unset");
  no_folder.site_host = kSite;
  std::string text = ManifestDoc(kHashB).text();
  EXPECT_EQ(load_ui_manifest(text, shared_keys().sign(text), no_folder).error(),
            "app_data_dir okunamadı: HOME unset");
}

TEST(UiManifestGate, floor_refusal_escapes_quotes_backslashes_and_every_control_character) {
  struct Case {
    std::optional<std::string> text;
    std::string shown;
  } cases[] = {
      {std::nullopt, "None"},
      {"", R"(Some(""))"},
      {"a\"b\\c", R"(Some("a\"b\\c"))"},
      {"\n\r\t", R"(Some("\n\r\t"))"},
      {std::string("\0\x01\x1f\x7f", 4), R"(Some("\0\u{1}\u{1f}\u{7f}"))"},
      // C1 controls, U+0080 and U+009F, as UTF-8.
      {"a\xc2\x80z\xc2\x9f", R"(Some("a\u{80}z\u{9f}"))"},
      // Letters beyond ASCII stay as they are.
      {"\xc3\xa7\xc5\x9f", "Some(\"\xc3\xa7\xc5\x9f\")"},
  };
  for (const auto& c : cases) EXPECT_EQ(debug_optional_text(c.text), c.shown) << c.shown;
}
