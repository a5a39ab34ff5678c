#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "desktop/config/app_context.h"
#include "desktop/src/common/base64.h"
#include "desktop/src/main/run_app.h"
#include "desktop/src/ui_patch/commands.h"
#include "desktop/src/ui_patch/store.h"
#include "desktop/tests/support/ui_patch_fixture.h"
#include "platform/testing/memory_backend.h"

namespace fs = std::filesystem;
using namespace movark::ui_patch;
using movark::testing::kHashA;
using movark::testing::kHashB;
using movark::testing::ManifestDoc;
using movark::testing::shared_keys;
using movark::testing::UiFolder;
using platform::Json;
using platform::os::FsStep;

namespace {

const std::string kA = kHashA, kB = kHashB;

// The whole program on the in-memory backend over a data root that outlives
// each start, with the test key as the configured updater key.
struct PatchProgram {
  fs::path root;
  std::unique_ptr<movark::config::AppContext> context = movark::config::build_app_context();
  std::unique_ptr<platform::testing::TestApp> t;

  explicit PatchProgram(fs::path data_root) : root(std::move(data_root)) {
    context->config.plugins["updater"]["pubkey"] = shared_keys().public_key_text();
    t = std::make_unique<platform::testing::TestApp>([this](platform::Builder& b) {
      b.app_data_root(root);
      ASSERT_TRUE(movark::shell::configure_app(b, *context,
                                               std::make_shared<movark::shell::ControlState>(), "",
                                               movark::shell::ShellServices{}));
    });
    if (!t->start()) throw std::runtime_error("set-up failed");
  }
  fs::path ui() const { return root / "com.movark.desktop" / "ui"; }
  platform::testing::InvokeOutcome call(const std::string& command, Json args = Json::object()) {
    return t->invoke("main", command, std::move(args));
  }
  std::string page(const std::string& path) {
    auto r = t->backend().fetch("zozavaza://localhost" + path);
    return r ? std::string(r->body.begin(), r->body.end()) : "<none>";
  }
};

struct TempRoot {
  fs::path path =
      fs::temp_directory_path() / ("ui-program-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempRoot() { fs::remove_all(path); }
  ~TempRoot() { fs::remove_all(path); }
};

Json put_args(const std::string& content) {
  return Json{{"sha256", sha256_hex(content)}, {"data", movark::common::encode_base64(content)}};
}

}  // namespace

TEST(UiPatchProgram, prepare_put_activate_serve_confirm_then_survive_restarts) {
  TempRoot root;
  const std::string embedded_index = PatchProgram(root.path).page("/index.html");
  fs::remove_all(root.path);

  ManifestDoc doc(kA);
  doc.file("_next/static/app.js", "console.log('patched')").file("home.html", "<p>home</p>");
  const std::string text = doc.text(), signature = shared_keys().sign(text);
  const std::string sig = "\n" + signature + "  \n";  // as downloaded, blanks around
  {
    PatchProgram p(root.path);
    auto status = p.call("ui_patch_status");
    ASSERT_TRUE(status.ok);
    EXPECT_EQ(
        status.value.dump(),
        R"({"nativeVersion":"1.0.21","activeHash":null,"pendingHash":null,"blocked":[],"enabled":true})");

    auto prepared = p.call("ui_patch_prepare", {{"manifest", text}, {"signature", sig}});
    ASSERT_TRUE(prepared.ok) << prepared.error();
    Json missing = Json::array();
    for (const auto& [digest, content] : doc.objects) missing.push_back(digest);
    EXPECT_EQ(prepared.value.dump(), Json({{"frontendHash", kA},
                                           {"objectsBaseUrl", "http://127.0.0.1:8787/objects/"},
                                           {"missing", missing},
                                           {"reused", 0}})
                                         .dump());

    for (const auto& [digest, content] : doc.objects) {
      auto put = p.call("ui_patch_put_object", put_args(content));
      ASSERT_TRUE(put.ok) << put.error();
      EXPECT_EQ(put.value, Json(true));
    }
    auto again = p.call("ui_patch_prepare", {{"manifest", text}, {"signature", sig}});
    EXPECT_EQ(again.value["missing"], Json::array());
    EXPECT_EQ(again.value["reused"], 3);

    std::ofstream(p.ui() / "objects" / "leftover.part") << "x";
    auto activated = p.call("ui_patch_activate", {{"manifest", text}, {"signature", sig}});
    ASSERT_TRUE(activated.ok) << activated.error();
    EXPECT_EQ(activated.value.dump(), R"({"applied":true,"frontendHash":")" + kA + "\"}");
    EXPECT_EQ(movark::testing::read_text_file(p.ui() / "active.json"), text);
    EXPECT_EQ(movark::testing::read_text_file(p.ui() / "active.sig"), signature);
    EXPECT_EQ(movark::testing::read_text_file(p.ui() / "pending"), kA + ":0");
    EXPECT_EQ(movark::testing::read_text_file(p.ui() / "manifest-floor"), "2025-03-01T10:00:00Z");
    EXPECT_FALSE(fs::exists(p.ui() / "objects" / "leftover.part"));

    // Served at once by the scheme handler.
    EXPECT_EQ(p.page("/"), "<html>patched aaaaaaaa</html>");
    EXPECT_EQ(p.page("/home"), "<p>home</p>");
    EXPECT_EQ(p.page("/_next/static/app.js"), "console.log('patched')");
    status = p.call("ui_patch_status");
    EXPECT_EQ(status.value["activeHash"], kA);
    EXPECT_EQ(status.value["pendingHash"], kA);
  }
  {
    PatchProgram p(root.path);  // first start: counted, still served; the page confirms
    EXPECT_EQ(p.page("/index.html"), "<html>patched aaaaaaaa</html>");
    EXPECT_EQ(p.call("ui_patch_confirm").value, Json(true));
    EXPECT_EQ(p.call("ui_patch_confirm").value, Json(false));
  }
  {
    PatchProgram p(root.path);  // confirmed: stays active
    EXPECT_EQ(p.page("/index.html"), "<html>patched aaaaaaaa</html>");
    EXPECT_EQ(p.call("ui_patch_status").value["pendingHash"], nullptr);

    // A damaged object falls back to the embedded file; the others stay patched.
    std::ofstream(p.ui() / "objects" / sha256_hex("<html>patched aaaaaaaa</html>")) << "tampered";
    EXPECT_EQ(p.page("/index.html"), embedded_index);
    EXPECT_EQ(p.page("/home"), "<p>home</p>");

    EXPECT_EQ(p.call("ui_patch_rollback").value, Json(true));
    EXPECT_NE(p.page("/home"), "<p>home</p>");
    EXPECT_EQ(p.page("/index.html"), embedded_index);
    auto status = p.call("ui_patch_status").value;
    EXPECT_EQ(status["activeHash"], nullptr);
    EXPECT_EQ(status["pendingHash"], nullptr);
    auto prepared = p.call("ui_patch_prepare", {{"manifest", text}, {"signature", sig}});
    EXPECT_EQ(prepared.value["reused"], 2);  // the damaged one is deleted and missing again
    EXPECT_EQ(prepared.value["missing"].size(), 1u);
  }
}

TEST(UiPatchProgram, a_patch_never_confirmed_is_blocked_at_the_next_start) {
  TempRoot root;
  ManifestDoc doc(kB);
  const std::string text = doc.text(), sig = shared_keys().sign(text);
  {
    PatchProgram p(root.path);
    for (const auto& [digest, content] : doc.objects)
      ASSERT_TRUE(p.call("ui_patch_put_object", put_args(content)).ok);
    ASSERT_TRUE(p.call("ui_patch_activate", {{"manifest", text}, {"signature", sig}}).ok);
  }
  { PatchProgram p(root.path); }  // the first start crashes before the page confirms
  PatchProgram p(root.path);
  auto status = p.call("ui_patch_status").value;
  EXPECT_EQ(status["activeHash"], nullptr);
  EXPECT_EQ(status["blocked"], Json::array({kB}));
  EXPECT_NE(p.page("/index.html"), "<html>patched bbbbbbbb</html>");
  auto again = p.call("ui_patch_activate", {{"manifest", text}, {"signature", sig}});
  EXPECT_EQ(again.error(), "bu yama daha önce açılışta çökmüştü, tekrar denenmiyor");
  auto log = movark::testing::read_text_file(p.ui() / "last-error.log");
  EXPECT_EQ(log, "[activate] bu yama daha önce açılışta çökmüştü, tekrar denenmiyor\n");
}

TEST(UiPatchCommands, arguments_are_read_by_key_before_the_body_runs) {
  TempRoot root;
  PatchProgram p(root.path);
  auto missing = p.call("ui_patch_prepare", {{"signature", "s"}});
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error().rfind("invalid args `manifest` for command `ui_patch_prepare`", 0), 0u)
      << missing.error();
  auto typed = p.call("ui_patch_put_object", {{"sha256", std::string(64, 'a')}, {"data", 5}});
  EXPECT_EQ(typed.error().rfind("invalid args `data` for command `ui_patch_put_object`", 0), 0u);
  EXPECT_FALSE(fs::exists(p.ui() / "last-error.log"));
}

TEST(UiPatchCommands, prepare_lists_each_missing_digest_once_and_drops_altered_objects) {
  UiFolder folder;
  ManifestDoc doc(kA);
  doc.file("a.js", "same").file("b.js", "same").file("c.js", "other");
  const std::string text = doc.text();
  auto first = ui_patch_prepare(folder.env(), text, shared_keys().sign(text));
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ((*first)["missing"].size(), 3u);  // index.html, "same", "other"
  EXPECT_EQ((*first)["reused"], 0);
  folder.store_objects(doc);
  std::ofstream(folder.objects() / sha256_hex("other")) << "altered";
  auto second = ui_patch_prepare(folder.env(), text, shared_keys().sign(text));
  EXPECT_EQ((*second)["missing"], Json::array({sha256_hex("other")}));
  EXPECT_EQ((*second)["reused"], 2);
  EXPECT_FALSE(fs::exists(folder.objects() / sha256_hex("other")));

  auto refused = ui_patch_prepare(folder.env(), "{}", shared_keys().sign("{}"));
  EXPECT_EQ(refused.error().rfind("manifest ayrıştırılamadı: ", 0), 0u);
  EXPECT_EQ(movark::testing::read_text_file(folder.ui() / "last-error.log"),
            "[prepare] " + refused.error() + "\n");
}

TEST(UiPatchCommands, put_object_checks_name_size_digest_and_the_folder_ceiling) {
  UiFolder folder;
  const std::string digest = sha256_hex("abc");
  auto put = [&](const std::string& sha, const std::string& data) {
    auto r = ui_patch_put_object(folder.env(), sha, data);
    return r ? r->dump() : r.error();
  };
  EXPECT_EQ(put("abc", "YWJj"), "geçersiz sha256");
  EXPECT_EQ(put(digest, "YWJ"), "base64 çözülemedi: Invalid padding");
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(put(upper, "YWJj"), "sha256 uyuşmadı: " + upper);
  EXPECT_EQ(put(digest, "YWJj"), "true");
  EXPECT_EQ(put(digest, "YWJj"), "true");  // twice: one file
  EXPECT_EQ(movark::testing::read_text_file(folder.objects() / digest), "abc");

  const std::string full(33554432, 'z');
  EXPECT_EQ(put(sha256_hex(full), movark::common::encode_base64(full)), "true");
  const std::string over = full + "z";
  EXPECT_EQ(put(sha256_hex(over), movark::common::encode_base64(over)), "parça çok büyük");

  // 268,000,000 bytes already stored (sparse), plus 500,000: over the ceiling.
  fs::remove(folder.objects() / sha256_hex(full));
  { std::ofstream filler(folder.objects() / "filler"); }
  fs::resize_file(folder.objects() / "filler", 268000000);
  const std::string half_meg(500000, 'q');
  EXPECT_EQ(put(sha256_hex(half_meg), movark::common::encode_base64(half_meg)),
            "nesne dizini tavanı aşıldı");
  EXPECT_EQ(
      movark::testing::read_text_file(folder.ui() / "last-error.log"),
      "[put_object] sha256 uyuşmadı: " + upper + "\n[put_object] nesne dizini tavanı aşıldı\n");
}

TEST(UiPatchCommands, activate_with_a_missing_object_changes_nothing) {
  UiFolder folder;
  ManifestDoc doc(kA);
  doc.file("app.js", "app");
  const std::string text = doc.text();
  folder.store_objects(doc);
  fs::remove(folder.objects() / sha256_hex("app"));
  auto r = ui_patch_activate(folder.env(), text, shared_keys().sign(text));
  EXPECT_EQ(r.error(), "parça eksik ya da bozuk: app.js");
  EXPECT_FALSE(folder.exists("pending"));
  EXPECT_FALSE(folder.exists("active.json"));
  EXPECT_FALSE(folder.exists("manifest-floor"));
  EXPECT_EQ(folder.state.active, nullptr);
}

TEST(UiPatchCommands, confirm_rollback_and_status_without_a_folder) {
  UiFolder folder;
  EXPECT_EQ(ui_patch_confirm(folder.env()), Json(false));
  EXPECT_EQ(ui_patch_rollback(folder.env()), Json(true));

  // With no folder `ui`, files in the working directory are never read.
  auto old_cwd = fs::current_path();
  fs::current_path(folder.ui());
  folder.write("pending", kA + ":0");
  folder.write("blocked.json", "[\"x\"]");
  UiPatchEnv env;
  env.ui_folder = platform::make_error("app_data_dir okunamadı: no home");
  auto status = ui_patch_status(env);
  fs::current_path(old_cwd);
  EXPECT_EQ(
      status.dump(),
      R"({"nativeVersion":"1.0.21","activeHash":null,"pendingHash":null,"blocked":[],"enabled":false})");
  EXPECT_EQ(ui_patch_confirm(env), Json(false));
  EXPECT_EQ(ui_patch_rollback(env), Json(false));
  EXPECT_EQ(ui_patch_prepare(env, "{}", "x").error(), "updater pubkey yapılandırılmamış");
}

// ---- failures of single writes, renames and removals

namespace {

struct Activated {
  UiFolder folder;
  ManifestDoc a{kA, "2025-03-01T10:00:00Z"};
  ManifestDoc b{kB, "2025-04-01T10:00:00Z"};
  std::string a_text = a.text(), b_text = b.text();

  // Patch A active and confirmed; B's objects stored and ready.
  Activated() {
    folder.store_objects(a);
    EXPECT_TRUE(ui_patch_activate(folder.env(), a_text, shared_keys().sign(a_text)));
    EXPECT_EQ(ui_patch_confirm(folder.env()), Json(true));
    folder.store_objects(b);
  }

  // A still serves now and after a restart, and B can still be activated.
  void expect_a_still_usable(const std::string& label) {
    EXPECT_EQ(folder.state.active->frontendHash, kA) << label;
    EXPECT_EQ(folder.read("active.json"), a_text) << label;
    EXPECT_FALSE(folder.exists("pending")) << label;
    EXPECT_EQ(folder.read("manifest-floor"), "2025-03-01T10:00:00Z") << label;
    for (const auto& [digest, content] : a.objects)
      EXPECT_TRUE(fs::exists(folder.objects() / digest)) << label;
    for (const auto& name : {"pending.tmp", "active.json.tmp", "active.sig.tmp"})
      EXPECT_FALSE(folder.exists(name)) << label << " " << name;

    UiPatchState restarted;
    BootInputs in;
    in.ui_folder = folder.ui();
    in.pubkey = shared_keys().public_key_text();
    in.state = &restarted;
    boot_ui_patch(in);
    ASSERT_NE(restarted.active, nullptr) << label;
    EXPECT_EQ(restarted.active->frontendHash, kA) << label;
    EXPECT_FALSE(folder.exists("pending")) << label;

    folder.faults.fail = nullptr;
    folder.store_objects(b);
    auto retried = ui_patch_activate(folder.env(), b_text, shared_keys().sign(b_text));
    EXPECT_TRUE(retried) << label << ": " << (retried ? "" : retried.error());
  }
};

}  // namespace

TEST(UiPatchFaults, a_failed_write_or_rename_during_activation_keeps_the_previous_patch) {
  struct Case {
    std::string file;
    FsStep step;
    std::string error;
  } cases[] = {
      {"pending", FsStep::Write, "pending yazılamadı: injected write failure"},
      {"pending", FsStep::Rename, "pending yazılamadı: injected rename failure"},
      {"active.json", FsStep::Write, "manifest yazılamadı: injected write failure"},
      {"active.json", FsStep::Sync, "manifest yazılamadı: injected sync failure"},
      {"active.json", FsStep::Rename, "manifest yazılamadı: injected rename failure"},
      {"active.sig", FsStep::Write, "imza yazılamadı: injected write failure"},
      {"active.sig", FsStep::Rename, "imza yazılamadı: injected rename failure"},
  };
  for (const auto& c : cases) {
    Activated s;
    std::string label = c.file + " " + c.error;
    // Only the first attempt at that file fails: putting the earlier files back works.
    auto failed = std::make_shared<bool>(false);
    s.folder.faults.fail = [c, failed](FsStep step, const fs::path& p) {
      std::string name = p.filename().string();
      bool hit = step == c.step && (name == c.file || name == c.file + ".tmp") && !*failed;
      if (hit) *failed = true;
      return hit;
    };
    auto r = ui_patch_activate(s.folder.env(), s.b_text, shared_keys().sign(s.b_text));
    ASSERT_FALSE(r) << label;
    EXPECT_EQ(r.error(), c.error);
    s.expect_a_still_usable(label);
  }
}

TEST(UiPatchFaults, a_failed_floor_or_cleanup_write_still_activates) {
  Activated s;
  s.folder.faults.fail = [](FsStep step, const fs::path& p) {
    return (step == FsStep::Rename && p.filename() == "manifest-floor") || step == FsStep::Remove;
  };
  auto r = ui_patch_activate(s.folder.env(), s.b_text, shared_keys().sign(s.b_text));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(s.folder.state.active->frontendHash, kB);
  EXPECT_EQ(s.folder.read("manifest-floor"), "2025-03-01T10:00:00Z");  // stays, whole
  EXPECT_TRUE(fs::exists(s.folder.objects() / sha256_hex("<html>patched aaaaaaaa</html>")));
}

TEST(UiPatchFaults, put_object_failures_keep_the_stored_object_and_leave_no_part_file) {
  UiFolder folder;
  const std::string digest = sha256_hex("abc");
  ASSERT_TRUE(ui_patch_put_object(folder.env(), digest, "YWJj"));
  for (auto [step, text] :
       {std::pair{FsStep::Write, "geçici dosya yazılamadı: injected write failure"},
        std::pair{FsStep::Sync, "geçici dosya yazılamadı: injected sync failure"},
        std::pair{FsStep::Rename, "nesne taşınamadı: injected rename failure"}}) {
    folder.faults.fail = [step = step](FsStep s, const fs::path&) { return s == step; };
    EXPECT_EQ(ui_patch_put_object(folder.env(), digest, "YWJj").error(), text);
    EXPECT_EQ(movark::testing::read_text_file(folder.objects() / digest), "abc");
    EXPECT_FALSE(fs::exists(folder.objects() / (digest + ".part")));
  }
  folder.faults.fail = nullptr;
  const std::string other = sha256_hex("abd");
  fs::create_directory(folder.objects() / (other + ".part"));
  EXPECT_EQ(
      ui_patch_put_object(folder.env(), other, "YWJk").error().rfind("geçici dosya açılamadı: ", 0),
      0u);
  folder.faults.fail = [](FsStep s, const fs::path&) { return s == FsStep::CreateDir; };
  EXPECT_EQ(ui_patch_put_object(folder.env(), digest, "YWJj").error(),
            "dizin açılamadı: injected mkdir failure");
}

TEST(UiPatchFaults, confirm_that_cannot_delete_the_marker_answers_false_and_keeps_it) {
  Activated s;
  ASSERT_TRUE(ui_patch_activate(s.folder.env(), s.b_text, shared_keys().sign(s.b_text)));
  s.folder.faults.fail = [](FsStep step, const fs::path&) { return step == FsStep::Remove; };
  EXPECT_EQ(ui_patch_confirm(s.folder.env()), Json(false));
  EXPECT_EQ(s.folder.read("pending"), kB + ":0");
  EXPECT_EQ(ui_patch_rollback(s.folder.env()), Json(true));  // removal failures are ignored
  EXPECT_EQ(s.folder.state.active, nullptr);
}
