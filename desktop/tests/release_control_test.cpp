#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "desktop/config/app_context.h"
#include "desktop/src/common/services.h"
#include "desktop/src/main/run_app.h"
#include "desktop/src/release_control/apply.h"
#include "desktop/src/release_control/store.h"
#include "desktop/src/ui_patch/commands.h"
#include "desktop/src/ui_patch/manifest.h"
#include "desktop/src/ui_patch/paths.h"
#include "desktop/src/ui_patch/ui_patch_state.h"
#include "desktop/tests/support/minisign_fixture.h"
#include "desktop/tests/support/ui_patch_fixture.h"
#include "platform/json/strict.h"
#include "platform/testing/memory_backend.h"

namespace movark::release_control {
namespace {

namespace fs = std::filesystem;
using movark::testing::MinisignKeyPair;
using platform::Result;
using ui_patch::UiManifest;
using ui_patch::UiPatchState;

const std::string kHash = "ab" + std::string(62, 'c');  // an active patch's frontendHash
const std::string kStamp = "2025-02-01T00:00:00Z";
// Install ids whose buckets are known: 15, 0 and 99.
const std::string kId15 = "0123456789abcdef0123456789abcdef";
const std::string kId0 = "000000000000000000000000000000a4";
const std::string kId99 = "0000000000000000000000000000008d";

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write(const fs::path& p, std::string_view bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string doc(std::string_view members) {
  return std::string(R"({"schema":1,"generatedAt":")") + kStamp + "\"" +
         (members.empty() ? "" : ",") + std::string(members) + "}";
}

class ReleaseControlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    keys_ = new MinisignKeyPair();
    other_keys_ = new MinisignKeyPair();
  }
  static void TearDownTestSuite() {
    delete keys_;
    delete other_keys_;
  }

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "movark-rc-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    data_ = root_ / "com.movark.desktop";  // not made: the code creates it
    env_.data_dir = data_;
    env_.pubkey = keys_->public_key_text();
    env_.draw_install_id = [this](const fs::path&) {
      ++draws_;
      return kId15;
    };
    env_.faults = &faults_;
  }
  void TearDown() override { fs::remove_all(root_); }

  Result<ReleaseControlApplyResult> apply(const std::string& document) {
    return apply_signed(document, keys_->sign(document));
  }
  Result<ReleaseControlApplyResult> apply_signed(const std::string& document,
                                                 const std::string& signature) {
    return release_control_apply(env_, control_, patch_, document, signature);
  }
  // The answer as the page receives it.
  std::string answer(const std::string& document) {
    auto r = apply(document);
    if (!r) return "rejected: " + r.error();
    return platform::json::write(to_json(*r));
  }

  // An active, confirmed patch on disk and in UiPatchState.
  void activate_patch() {
    auto m = std::make_shared<UiManifest>();
    m->schema = 1;
    m->frontendHash = kHash;
    patch_.active = m;
    for (const char* f : {"active.json", "active.sig", "pending", "blocked.json", "manifest-floor"})
      write(ui() / f, "x");
    write(ui() / "objects" / std::string(64, '0'), "object");
  }
  bool active() const { return patch_.active != nullptr; }

  fs::path ui() const { return data_ / "ui"; }
  std::string log() const { return read(ui() / "last-error.log"); }
  std::shared_ptr<const ReleaseControl> in_force() const { return control_.control; }

  static MinisignKeyPair* keys_;
  static MinisignKeyPair* other_keys_;
  fs::path root_;
  fs::path data_;
  ReleaseControlEnv env_;
  platform::os::FsFaults faults_;
  ControlState control_;
  UiPatchState patch_;
  int draws_ = 0;
};

MinisignKeyPair* ReleaseControlTest::keys_ = nullptr;
MinisignKeyPair* ReleaseControlTest::other_keys_ = nullptr;

// ---- the document and its reading

TEST(ReleaseControlDocument, minimal_document_takes_every_default) {
  auto c = read_release_control(R"({"schema":1,"generatedAt":"2025-02-01T00:00:00Z"})");
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->schema, 1u);
  EXPECT_EQ(c->minVersion, std::nullopt);
  EXPECT_TRUE(c->blockedVersions.empty());
  EXPECT_EQ(c->rolloutPercent, 100);
  EXPECT_TRUE(c->uiPatch.enabled);
  EXPECT_TRUE(c->uiPatch.blockedHashes.empty());
  EXPECT_EQ(c->generatedAt, "2025-02-01T00:00:00Z");
}

TEST(ReleaseControlDocument, reads_both_records_in_array_form) {
  auto c = read_release_control(R"([1,"1.0.22",[" 1.0.20 "],150,[false,["h"]],"s"])");
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->minVersion, "1.0.22");
  EXPECT_EQ(c->blockedVersions, std::vector<std::string>{" 1.0.20 "});
  EXPECT_EQ(c->rolloutPercent, 150);
  EXPECT_FALSE(c->uiPatch.enabled);
  EXPECT_EQ(c->uiPatch.blockedHashes, std::vector<std::string>{"h"});
  EXPECT_EQ(c->generatedAt, "s");

  auto shortest = read_release_control("[1]");
  ASSERT_TRUE(shortest) << shortest.error();
  EXPECT_EQ(shortest->rolloutPercent, 100);
  auto ui_short = read_release_control(R"([1,null,[],100,[]])");
  ASSERT_TRUE(ui_short) << ui_short.error();
  EXPECT_TRUE(ui_short->uiPatch.enabled);
}

TEST(ReleaseControlDocument, refuses_the_whole_document_for_any_stray_shape) {
  const char* bad[] = {
      "",
      "  ",
      "[]",
      "[1,null,[],100,{},null,7]",
      R"({"generatedAt":"2025-02-01T00:00:00Z"})",
      R"({"schema":1,"extra":true})",
      R"({"schema":1,"schema":1})",
      R"({"schema":1,"uiPatch":{"enabled":true,"enabled":false}})",
      R"({"schema":1,"uiPatch":{"other":1}})",
      R"({"schema":1,"uiPatch":null})",
      R"({"schema":1,"uiPatch":[true,[],3]})",
      R"({"schema":1,"rolloutPercent":256})",
      R"({"schema":1,"rolloutPercent":-1})",
      R"({"schema":1,"rolloutPercent":1.5})",
      R"({"schema":1,"minVersion":1})",
      R"({"schema":1,"blockedVersions":null})",
      R"({"schema":1,"blockedVersions":[1]})",
      R"({"schema":"1"})",
      R"({"schema":1,"Schema":1})",
      R"({"schema":1} x)",
  };
  for (const char* text : bad) EXPECT_FALSE(read_release_control(text)) << text;
  auto c = read_release_control(R"({"schema":1,"rolloutPercent":150,"minVersion":null})");
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->rolloutPercent, 150);
}

TEST(ReleaseControlDocument, names_the_record_and_key_in_reading_errors) {
  EXPECT_EQ(read_release_control(R"({"schema":1,"uiPatch":null})").error(),
            "invalid type: null, expected struct UiPatchControl at key `uiPatch`");
  EXPECT_EQ(read_release_control(R"("x")").error(),
            "invalid type: string \"x\", expected struct ReleaseControl");
}

TEST(UiPatchAllowed, follows_the_switch_and_the_trimmed_block_list) {
  ReleaseControl c;
  EXPECT_TRUE(ui_patch_allowed(nullptr, kHash));
  EXPECT_TRUE(ui_patch_allowed(&c, kHash));
  c.uiPatch.blockedHashes = {" \t" + kHash + "\n"};
  EXPECT_FALSE(ui_patch_allowed(&c, kHash));
  EXPECT_TRUE(ui_patch_allowed(&c, " " + kHash));  // the hash itself is not trimmed
  c.uiPatch.blockedHashes = {"AB" + std::string(62, 'c')};
  EXPECT_TRUE(ui_patch_allowed(&c, kHash));  // another letter case is another hash
  c.uiPatch.enabled = false;
  EXPECT_FALSE(ui_patch_allowed(&c, "anything"));

  ControlState state;
  EXPECT_TRUE(ui_patch_allowed(state, kHash));
  state.control = std::make_shared<const ReleaseControl>(c);
  EXPECT_FALSE(ui_patch_allowed(state, kHash));
}

// ---- release_control_apply: every outcome, answered as the page sees it

TEST_F(ReleaseControlTest, applied_document_is_answered_stored_and_put_in_force) {
  write(data_ / "install-id", kId15);
  const std::string document = doc("");
  const std::string signed_text = keys_->sign(document);
  const std::string signature = "\n  " + signed_text + " \n";
  auto r = apply_signed(document, signature);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(platform::json::write(to_json(*r)),
            R"({"applied":true,"rolloutPercent":100,"installBucket":15,)"
            R"("uiPatchEnabled":true,"blocked":false,"uiPatchEvicted":false})");

  EXPECT_EQ(read(data_ / "release-control.json"), document);
  EXPECT_EQ(read(data_ / "release-control.json.sig"), signed_text);
  EXPECT_EQ(read(data_ / "release-control-floor"), kStamp);
  EXPECT_FALSE(fs::exists(data_ / "release-control.part"));
  EXPECT_FALSE(fs::exists(data_ / "release-control.json.part"));
  ASSERT_NE(in_force(), nullptr);
  EXPECT_EQ(in_force()->generatedAt, kStamp);
  EXPECT_EQ(control_.install_bucket, 15);
  EXPECT_FALSE(fs::exists(ui() / "last-error.log"));
}

TEST_F(ReleaseControlTest, answers_the_document_values_as_given) {
  const struct {
    std::string members;
    std::string expected;
  } cases[] = {
      {R"("rolloutPercent":150)",
       R"({"applied":true,"rolloutPercent":150,"installBucket":15,"uiPatchEnabled":true,"blocked":false,"uiPatchEvicted":false})"},
      {R"("rolloutPercent":0,"blockedVersions":["1.0.20"," 1.0.21 "])",
       R"({"applied":true,"rolloutPercent":0,"installBucket":15,"uiPatchEnabled":true,"blocked":true,"uiPatchEvicted":false})"},
      {R"("blockedVersions":["v1.0.21","1.0.210"])",
       R"({"applied":true,"rolloutPercent":100,"installBucket":15,"uiPatchEnabled":true,"blocked":false,"uiPatchEvicted":false})"},
  };
  for (const auto& c : cases) EXPECT_EQ(answer(doc(c.members)), c.expected) << c.members;
}

TEST_F(ReleaseControlTest, refusals_change_nothing) {
  write(data_ / "release-control-floor", kStamp + "\n");
  const std::string good = doc("");
  const std::string stale =
      R"({"schema":1,"generatedAt":"2025-01-31T23:59:59Z","uiPatch":{"enabled":false}})";
  const struct {
    std::string what;
    std::string document;
    std::string signature;
    std::string expected;
  } cases[] = {
      {"older than the floor", stale, keys_->sign(stale),
       R"(kontrol dosyası bayat ya da damgasız (generatedAt=Some("2025-01-31T23:59:59Z"), taban=Some("2025-02-01T00:00:00Z")))"},
      {"no stamp", R"({"schema":1})", keys_->sign(R"({"schema":1})"),
       R"(kontrol dosyası bayat ya da damgasız (generatedAt=None, taban=Some("2025-02-01T00:00:00Z")))"},
      {"stamp with a leading blank", R"({"schema":1,"generatedAt":" 2025-03-01T00:00:00Z"})",
       keys_->sign(R"({"schema":1,"generatedAt":" 2025-03-01T00:00:00Z"})"),
       R"(kontrol dosyası bayat ya da damgasız (generatedAt=Some(" 2025-03-01T00:00:00Z"), taban=Some("2025-02-01T00:00:00Z")))"},
      {"signature of another document", good, keys_->sign(doc(R"("rolloutPercent":1)")),
       "imza doğrulanamadı: The signature verification failed"},
      {"signed by an unknown key", good, other_keys_->sign(good),
       "imza doğrulanamadı: The signature was created with a different key than the one provided"},
      {"schema 2", R"({"schema":2,"generatedAt":"2025-03-01T00:00:00Z"})",
       keys_->sign(R"({"schema":2,"generatedAt":"2025-03-01T00:00:00Z"})"),
       "kontrol şeması desteklenmiyor: 2"},
      {"unknown key", doc(R"("note":"x")"), keys_->sign(doc(R"("note":"x")")),
       "kontrol dosyası ayrıştırılamadı: unknown field `note`, expected one of `schema`, "
       "`minVersion`, `blockedVersions`, `rolloutPercent`, `uiPatch`, `generatedAt`"},
  };
  activate_patch();
  for (const auto& c : cases) {
    auto r = apply_signed(c.document, c.signature);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error(), c.expected) << c.what;
  }
  EXPECT_EQ(in_force(), nullptr);
  EXPECT_TRUE(active());
  EXPECT_TRUE(fs::exists(ui() / "active.json"));
  EXPECT_FALSE(fs::exists(data_ / "release-control.json"));
  EXPECT_FALSE(fs::exists(data_ / "install-id"));
  EXPECT_EQ(read(data_ / "release-control-floor"), kStamp + "\n");
  EXPECT_FALSE(fs::exists(ui() / "last-error.log"));
}

TEST_F(ReleaseControlTest, stampless_document_without_floor_shows_none_twice_and_no_key_refuses) {
  const std::string document = R"({"schema":1})";
  EXPECT_EQ(answer(document),
            "rejected: kontrol dosyası bayat ya da damgasız (generatedAt=None, taban=None)");
  env_.pubkey.reset();
  EXPECT_EQ(answer(doc("")), "rejected: updater pubkey yapılandırılmamış");
}

TEST_F(ReleaseControlTest, floor_admits_equal_stamps_and_only_rises) {
  write(data_ / "release-control-floor", "not a stamp");
  EXPECT_TRUE(apply(R"({"schema":1,"generatedAt":"2025-01-31T23:59:59Z"})"));
  EXPECT_EQ(read(data_ / "release-control-floor"), "2025-01-31T23:59:59Z");
  EXPECT_TRUE(apply(doc("")));
  EXPECT_TRUE(apply(doc("")));  // the same document twice
  EXPECT_EQ(read(data_ / "release-control-floor"), kStamp);
  EXPECT_FALSE(apply(R"({"schema":1,"generatedAt":"2025-01-31T23:59:59Z"})"));
}

TEST_F(ReleaseControlTest, floor_survives_a_failed_rewrite_whole) {
  write(data_ / "release-control-floor", kStamp);
  faults_.fail = [&](platform::os::FsStep step, const fs::path& p) {
    return step == platform::os::FsStep::Rename && p.filename() == "release-control-floor";
  };
  auto r = apply(R"({"schema":1,"generatedAt":"2025-06-01T00:00:00Z"})");
  ASSERT_TRUE(r) << r.error();
  // A torn floor would read as no floor and let older documents back in.
  EXPECT_EQ(read(data_ / "release-control-floor"), kStamp);
}

TEST_F(ReleaseControlTest, kill_switch_without_active_patch_evicts_nothing_and_logs_nothing) {
  write(ui() / "blocked.json", "[]");
  EXPECT_EQ(
      answer(doc(R"("uiPatch":{"enabled":false})")),
      R"({"applied":true,"rolloutPercent":100,"installBucket":15,"uiPatchEnabled":false,"blocked":false,"uiPatchEvicted":false})");
  EXPECT_FALSE(fs::exists(ui() / "last-error.log"));
  EXPECT_TRUE(fs::exists(ui() / "blocked.json"));
  EXPECT_FALSE(ui_patch_allowed(control_, kHash));  // a later patch is refused
}

TEST_F(ReleaseControlTest, kill_switch_evicts_the_active_patch_and_keeps_its_objects) {
  activate_patch();
  EXPECT_EQ(
      answer(doc(R"("uiPatch":{"enabled":false})")),
      R"({"applied":true,"rolloutPercent":100,"installBucket":15,"uiPatchEnabled":false,"blocked":false,"uiPatchEvicted":true})");
  EXPECT_FALSE(active());
  for (const char* gone : {"active.json", "active.sig", "pending"})
    EXPECT_FALSE(fs::exists(ui() / gone)) << gone;
  for (const char* kept : {"blocked.json", "manifest-floor"})
    EXPECT_TRUE(fs::exists(ui() / kept)) << kept;
  EXPECT_TRUE(fs::exists(ui() / "objects" / std::string(64, '0')));
  EXPECT_EQ(log(), "[kill-switch] etkin yama sunucu tarafından kapatıldı: " + kHash + "\n");

  // Applying it again finds nothing left to evict.
  auto again = apply(doc(R"("uiPatch":{"enabled":false})"));
  ASSERT_TRUE(again) << again.error();
  EXPECT_FALSE(again->uiPatchEvicted);
}

TEST_F(ReleaseControlTest, blocked_hash_evicts_only_an_exact_match_after_trimming_the_entry) {
  activate_patch();
  const std::string upper = "AB" + std::string(62, 'C');
  auto other_case = apply(doc(R"("uiPatch":{"blockedHashes":[")" + upper + R"("]})"));
  ASSERT_TRUE(other_case) << other_case.error();
  EXPECT_FALSE(other_case->uiPatchEvicted);
  EXPECT_TRUE(active());

  EXPECT_EQ(
      answer(doc(R"("uiPatch":{"blockedHashes":["  )" + kHash + R"( "]})")),
      R"({"applied":true,"rolloutPercent":100,"installBucket":15,"uiPatchEnabled":true,"blocked":false,"uiPatchEvicted":true})");
  EXPECT_FALSE(active());
  EXPECT_FALSE(fs::exists(ui() / "active.json"));
  EXPECT_EQ(log(), "[kill-switch] etkin yama sunucu tarafından kapatıldı: " + kHash + "\n");
}

TEST_F(ReleaseControlTest, rollout_bucket_edges_come_from_the_stored_install_id) {
  const struct {
    std::string id;
    std::string expected;
  } cases[] = {
      {kId0,
       R"({"applied":true,"rolloutPercent":100,"installBucket":0,"uiPatchEnabled":true,"blocked":false,"uiPatchEvicted":false})"},
      {kId99,
       R"({"applied":true,"rolloutPercent":100,"installBucket":99,"uiPatchEnabled":true,"blocked":false,"uiPatchEvicted":false})"},
  };
  for (const auto& c : cases) {
    write(data_ / "install-id", c.id);
    EXPECT_EQ(answer(doc("")), c.expected) << c.id;
    EXPECT_EQ(read(data_ / "install-id"), c.id);
  }
  EXPECT_EQ(draws_, 0);
  EXPECT_EQ(bucket_of_install_id(kUnknownInstallId), 4);
  EXPECT_EQ(bucket_of_install_id(kId15), 15);
}

TEST_F(ReleaseControlTest, failed_signature_write_leaves_no_stored_pair_yet_applies) {
  const std::string old_doc = R"({"schema":1,"generatedAt":"2025-01-01T00:00:00Z"})";
  ASSERT_TRUE(apply(old_doc));
  faults_.fail = [](platform::os::FsStep step, const fs::path& p) {
    return step == platform::os::FsStep::Write && p.filename() == "release-control.json.part";
  };
  auto r = apply(doc(R"("rolloutPercent":7)"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->applied);
  EXPECT_EQ(r->rolloutPercent, 7);
  EXPECT_FALSE(fs::exists(data_ / "release-control.json"));
  EXPECT_FALSE(fs::exists(data_ / "release-control.json.sig"));
  ASSERT_NE(in_force(), nullptr);
  EXPECT_EQ(in_force()->rolloutPercent, 7);
}

TEST_F(ReleaseControlTest, failed_document_write_removes_the_fresh_signature_too) {
  faults_.fail = [](platform::os::FsStep step, const fs::path& p) {
    return step == platform::os::FsStep::Rename && p.filename() == "release-control.json";
  };
  ASSERT_TRUE(apply(doc("")));
  EXPECT_FALSE(fs::exists(data_ / "release-control.json"));
  EXPECT_FALSE(fs::exists(data_ / "release-control.json.sig"));
}

TEST_F(ReleaseControlTest, without_a_data_folder_applies_with_the_unknown_id_and_writes_nothing) {
  env_.data_dir.reset();
  activate_patch();
  EXPECT_EQ(
      answer(doc(R"("uiPatch":{"enabled":false})")),
      R"({"applied":true,"rolloutPercent":100,"installBucket":4,"uiPatchEnabled":false,"blocked":false,"uiPatchEvicted":true})");
  EXPECT_FALSE(active());
  EXPECT_TRUE(fs::exists(ui() / "active.json"));  // no folder to delete from
  EXPECT_FALSE(fs::exists(data_ / "release-control.json"));
}

// ---- install id

TEST_F(ReleaseControlTest, install_id_of_32_characters_is_kept_as_written) {
  write(data_ / "install-id", "  zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\n");
  EXPECT_EQ(install_id(env_, control_), std::string(32, 'z'));
  EXPECT_EQ(read(data_ / "install-id"), "  zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\n");
  EXPECT_EQ(draws_, 0);
}

TEST_F(ReleaseControlTest, short_install_id_is_replaced_by_a_fresh_hex_id) {
  write(data_ / "install-id", std::string(31, 'a'));
  env_.draw_install_id = nullptr;  // the program's own draw
  const std::string id = install_id(env_, control_);
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
  EXPECT_EQ(read(data_ / "install-id"), id);
  EXPECT_EQ(install_id(env_, control_), id);
}

TEST_F(ReleaseControlTest, unwritable_install_id_keeps_one_bucket_for_the_whole_run) {
  int n = 0;
  const std::string ids[] = {kId0, kId99, kId15};
  env_.draw_install_id = [&](const fs::path&) { return ids[n++ % 3]; };
  faults_.fail = [](platform::os::FsStep step, const fs::path& p) {
    return step == platform::os::FsStep::Write && p.filename() == "install-id";
  };
  for (int i = 0; i < 3; ++i) {
    auto r = apply(doc(""));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->installBucket, 0) << "apply " << i;
  }
  EXPECT_EQ(n, 1);
  EXPECT_FALSE(fs::exists(data_ / "install-id"));

  faults_.fail = nullptr;  // once the file can be written, the kept id goes there
  EXPECT_EQ(compute_install_bucket(env_, control_), 0);
  EXPECT_EQ(read(data_ / "install-id"), kId0);
  EXPECT_EQ(n, 1);
}

// ---- start-up check

TEST_F(ReleaseControlTest, boot_applies_the_stored_document_and_evicts_before_the_window) {
  write(data_ / "install-id", kId99);
  ASSERT_TRUE(apply(doc(R"("uiPatch":{"blockedHashes":[")" + kHash + R"("]})")));

  // Next start: the UI-patch check has loaded the patch again.
  ControlState control;
  control_.control.reset();
  activate_patch();
  boot_release_control(env_, control, patch_);
  EXPECT_FALSE(active());
  ASSERT_NE(control.control, nullptr);
  EXPECT_EQ(control.install_bucket, 99);
  EXPECT_EQ(log(), "[kill-switch] etkin yama sunucu tarafından kapatıldı: " + kHash +
                       "\n[release-control] açılışta kayıtlı fren etkin yamayı düşürdü\n");
  EXPECT_TRUE(fs::exists(data_ / "release-control.json"));
}

TEST_F(ReleaseControlTest, boot_refuses_a_tampered_stored_document_and_the_patch_stays_evicted) {
  activate_patch();
  const std::string document = doc(R"("uiPatch":{"enabled":false})");
  auto r = apply(document);
  ASSERT_TRUE(r && r->uiPatchEvicted);

  std::string tampered = document;
  tampered.replace(tampered.find("false"), 5, "true ");
  write(data_ / "release-control.json", tampered);
  fs::remove(ui() / "last-error.log");

  ControlState control;
  UiPatchState patch;  // the next start: the UI-patch check found no active patch
  boot_release_control(env_, control, patch);
  EXPECT_EQ(control.control, nullptr);
  EXPECT_EQ(control.install_bucket, 15);
  EXPECT_EQ(patch.active, nullptr);
  EXPECT_EQ(log(),
            "[release-control] kayıtlı fren reddedildi: imza doğrulanamadı: The signature "
            "verification failed\n");
  EXPECT_FALSE(fs::exists(data_ / "release-control.json"));
  EXPECT_FALSE(fs::exists(data_ / "release-control.json.sig"));
  for (const char* gone : {"active.json", "active.sig", "pending"})
    EXPECT_FALSE(fs::exists(ui() / gone)) << gone;
}

TEST_F(ReleaseControlTest, boot_refuses_a_stored_document_that_a_new_key_no_longer_verifies) {
  ASSERT_TRUE(apply(doc("")));
  env_.pubkey = other_keys_->public_key_text();
  boot_release_control(env_, control_, patch_);
  EXPECT_EQ(log(),
            "[release-control] kayıtlı fren reddedildi: imza doğrulanamadı: The signature was "
            "created with a different key than the one provided\n");
  EXPECT_FALSE(fs::exists(data_ / "release-control.json"));
}

TEST_F(ReleaseControlTest, boot_without_both_stored_files_only_stores_the_bucket) {
  write(data_ / "install-id", kId99);
  const std::string document = doc(R"("uiPatch":{"enabled":false})");
  write(data_ / "release-control.json", document);
  activate_patch();
  boot_release_control(env_, control_, patch_);
  EXPECT_EQ(control_.install_bucket, 99);
  EXPECT_EQ(in_force(), nullptr);
  EXPECT_TRUE(active());
  EXPECT_TRUE(fs::exists(data_ / "release-control.json"));
  EXPECT_FALSE(fs::exists(ui() / "last-error.log"));

  write(data_ / "release-control.json.sig", std::string("\xff\xfe", 2));  // not text
  boot_release_control(env_, control_, patch_);
  EXPECT_EQ(in_force(), nullptr);
  EXPECT_TRUE(fs::exists(data_ / "release-control.json"));
}

}  // namespace
}  // namespace movark::release_control

namespace movark::release_control {
namespace {

using movark::testing::ManifestDoc;
using movark::testing::shared_keys;
using movark::testing::UiFolder;

// The UI-patch commands and the release-control document over one data folder,
// both signed with the same updater key.
struct PatchAndControl {
  UiFolder folder;
  ReleaseControlEnv env() const {
    ReleaseControlEnv e;
    e.data_dir = folder.data();
    e.pubkey = shared_keys().public_key_text();
    return e;
  }
  platform::Result<ReleaseControlApplyResult> apply(const std::string& document) {
    return release_control_apply(env(), folder.control, folder.state, document,
                                 shared_keys().sign(document));
  }
  void activate(const ManifestDoc& doc) {
    folder.store_objects(doc);
    const std::string text = doc.text();
    auto r = ui_patch::ui_patch_activate(folder.env(), text, shared_keys().sign(text));
    ASSERT_TRUE(r) << r.error();
    ASSERT_NE(folder.state.active, nullptr);
  }
  std::string prepare_refusal(const ManifestDoc& doc) {
    const std::string text = doc.text();
    auto r = ui_patch::ui_patch_prepare(folder.env(), text, shared_keys().sign(text));
    return r ? "prepared" : r.error();
  }
};

const std::string kKillSwitch =
    R"({"schema":1,"generatedAt":"2025-02-01T00:00:00Z","uiPatch":{"enabled":false}})";

TEST(ReleaseControlKillSwitch, manifests_are_refused_by_the_document_before_the_crash_list) {
  PatchAndControl p;
  p.folder.write("blocked.json", std::string("[\"") + movark::testing::kHashA + "\"]");
  EXPECT_EQ(p.prepare_refusal(ManifestDoc(movark::testing::kHashA)),
            "bu yama daha önce açılışta çökmüştü, tekrar denenmiyor");
  const std::string blocking = std::string(R"({"schema":1,"generatedAt":"2025-02-01T00:00:00Z",)") +
                               R"("uiPatch":{"blockedHashes":[" )" + movark::testing::kHashA +
                               R"( "]}})";
  ASSERT_TRUE(p.apply(blocking));
  EXPECT_EQ(p.prepare_refusal(ManifestDoc(movark::testing::kHashA)),
            "UI yaması sunucu tarafından kapatılmış");
  EXPECT_EQ(p.prepare_refusal(ManifestDoc(movark::testing::kHashB)), "prepared");

  ASSERT_TRUE(p.apply(kKillSwitch));
  EXPECT_EQ(p.prepare_refusal(ManifestDoc(movark::testing::kHashB)),
            "UI yaması sunucu tarafından kapatılmış");
}

TEST(ReleaseControlKillSwitch, tampered_stored_document_is_refused_at_restart_and_patch_stays_out) {
  PatchAndControl p;
  p.activate(ManifestDoc(movark::testing::kHashA));
  auto r = p.apply(kKillSwitch);
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->uiPatchEvicted);
  EXPECT_EQ(p.folder.state.active, nullptr);

  std::string tampered = kKillSwitch;
  tampered.replace(tampered.find("false"), 5, "true ");
  write(p.folder.data() / "release-control.json", tampered);

  // Restart: fresh states, the UI-patch check first, then release control.
  ui_patch::UiPatchState patch;
  ControlState control;
  ui_patch::BootInputs boot;
  boot.ui_folder = p.folder.ui();
  boot.pubkey = shared_keys().public_key_text();
  boot.state = &patch;
  ui_patch::boot_ui_patch(boot);
  boot_release_control(p.env(), control, patch);

  EXPECT_EQ(patch.active, nullptr);
  EXPECT_EQ(control.control, nullptr);
  EXPECT_FALSE(fs::exists(p.folder.data() / "release-control.json"));
  EXPECT_FALSE(fs::exists(p.folder.data() / "release-control.json.sig"));
  const std::string log = read(p.folder.ui() / "last-error.log");
  EXPECT_NE(log.find("[release-control] kayıtlı fren reddedildi: imza doğrulanamadı: The "
                     "signature verification failed\n"),
            std::string::npos)
      << log;
  for (const char* gone : {"active.json", "active.sig", "pending"})
    EXPECT_FALSE(p.folder.exists(gone)) << gone;
}

}  // namespace
}  // namespace movark::release_control

namespace movark::shell {
namespace {

namespace fs = std::filesystem;

// The program's own registrations: the start-up check runs in the set-up hook
// and the command is reached through the dispatcher, both with the build's key.
TEST(ReleaseControlWiring, set_up_checks_the_stored_copy_and_the_command_is_bound) {
  std::string pattern = (fs::temp_directory_path() / "movark-rcw-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  const fs::path data = root / "com.movark.desktop";
  movark::testing::MinisignKeyPair foreign;  // not the key the build trusts
  const std::string document = R"({"schema":1,"generatedAt":"2025-02-01T00:00:00Z"})";
  fs::create_directories(data);
  std::ofstream(data / "release-control.json", std::ios::binary) << document;
  std::ofstream(data / "release-control.json.sig", std::ios::binary) << foreign.sign(document);
  const std::string key_refusal =
      "imza doğrulanamadı: The signature was created with a different key than the one provided";
  {
    auto context = movark::config::build_app_context();
    platform::testing::TestApp t([&](platform::Builder& b) {
      ASSERT_TRUE(
          configure_app(b, *context, std::make_shared<ControlState>(), "", ShellServices{}));
      b.app_data_root(root);
    });
    ASSERT_TRUE(t.start());
    std::ifstream in(data / "ui" / "last-error.log", std::ios::binary);
    std::ostringstream logged;
    logged << in.rdbuf();
    EXPECT_EQ(logged.str(), "[release-control] kayıtlı fren reddedildi: " + key_refusal + "\n");
    EXPECT_FALSE(fs::exists(data / "release-control.json"));
    EXPECT_FALSE(fs::exists(data / "release-control.json.sig"));
    EXPECT_TRUE(fs::exists(data / "install-id"));

    auto refused = t.invoke("main", "release_control_apply",
                            {{"control", document}, {"signature", foreign.sign(document)}});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.value, platform::Json(key_refusal));
    auto missing = t.invoke("main", "release_control_apply", {{"control", document}});
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.value.get<std::string>().rfind(
                  "invalid args `signature` for command `release_control_apply`: ", 0),
              0u)
        << missing.value;
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace movark::shell
