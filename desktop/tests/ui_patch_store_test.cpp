/*
 * Tests the UI patch store and what boot_ui_patch does to a patch folder in each state it can be
 * found in. The store checks cover the pending-marker format, the strict crash list in
 * blocked.json with its size cap, and the object-folder size and unreferenced-object helpers. The
 * helpers write a patch as activation leaves it (manifest, signature over that exact text,
 * objects, optional marker), run boot with the shared test key and fault hooks, then read back the
 * active hash. Together the boot cases show the crash guard: a count of 0 is raised to 1 and the
 * patch is served, while a count of 1 or more means the previous start was never confirmed, so the
 * hash is blocked and the patch files go. The fault and read-only cases check that a start whose
 * count or block cannot be recorded leaves the old files whole and does not serve the patch.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "desktop/src/ui_patch/manifest.h"
#include "desktop/src/ui_patch/store.h"
#include "desktop/tests/support/read_only_folder.h"
#include "desktop/tests/support/ui_patch_fixture.h"

namespace fs = std::filesystem;
using namespace movark::ui_patch;
using movark::testing::kHashA;
using movark::testing::kHashB;
using movark::testing::ManifestDoc;
using movark::testing::ReadOnlyFolder;
using movark::testing::shared_keys;
using movark::testing::UiFolder;

namespace {

const std::string kObjectA = kHashA;

// A patch on disk as activation leaves it, with its objects.
void install(const UiFolder& folder, const ManifestDoc& doc, std::optional<std::string> pending) {
  std::string text = doc.text();
  folder.write("active.json", text);
  folder.write("active.sig", shared_keys().sign(text));
  folder.store_objects(doc);
  if (pending) folder.write("pending", *pending);
}

void boot(UiFolder& folder) {
  BootInputs in;
  in.ui_folder = folder.ui();
  in.pubkey = shared_keys().public_key_text();
  in.state = &folder.state;
  in.faults = &folder.faults;
  boot_ui_patch(in);
}

// "none" stands for no active manifest, so every case can compare a single string.
std::string active_hash(const UiFolder& folder) {
  return folder.state.active ? folder.state.active->frontendHash : "none";
}

// Only the three patch files are checked; the objects folder is not.
bool patch_files_gone(const UiFolder& folder) {
  return !folder.exists("active.json") && !folder.exists("active.sig") && !folder.exists("pending");
}

}  // namespace

// The hash must be whole and exact: a copy one character short, "zz" or empty text gives no
// marker. Surrounding whitespace is trimmed. A count that is missing, not a number, negative,
// preceded by a space or above 4294967295 still yields a marker, with attempts 0. "+5" reads as 5.
TEST(UiPatchStore, pending_marker_text) {
  struct Case {
    std::string text;
    std::optional<uint32_t> attempts;  // none: no marker
  } cases[] = {
      {kObjectA + ":0", 0u},
      {kObjectA + ":1", 1u},
      {" " + kObjectA + ":7\n", 7u},
      {kObjectA, 0u},
      {kObjectA + ":x", 0u},
      {kObjectA + ":", 0u},
      {kObjectA + ":+5", 5u},
      {kObjectA + ":-1", 0u},
      {kObjectA + ":4294967296", 0u},
      {kObjectA + ":4294967295", 4294967295u},
      {kObjectA + ": 1", 0u},
      {"zz:1", std::nullopt},
      {kObjectA.substr(1) + ":1", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto marker = parse_pending_marker(c.text);
    // The presence check comes first, so *c.attempts is only read when the case expects a marker.
    ASSERT_EQ(marker.has_value(), c.attempts.has_value()) << c.text;
    if (marker) {
      EXPECT_EQ(marker->hash, kObjectA);
      EXPECT_EQ(marker->attempts, *c.attempts) << c.text;
    }
  }
}

// An object, a mixed array, trailing text, a truncated array or a leading byte-order mark each
// make the whole list read as empty. Whitespace around a valid array is accepted.
TEST(UiPatchStore, crash_list_reads_strictly_and_always_keeps_the_new_crash) {
  UiFolder folder;
  for (const char* broken :
       {"{\"a\":1}", "[\"a\",1]", "[\"a\"] x", "[\"a\"", "\xEF\xBB\xBF[\"a\"]"}) {
    folder.write("blocked.json", broken);
    EXPECT_TRUE(load_blocked_hashes(folder.ui()).empty()) << broken;
  }
  folder.write("blocked.json", " [\"b\",\"a\"]\n");
  EXPECT_EQ(load_blocked_hashes(folder.ui()), (std::set<std::string>{"a", "b"}));

  // Twenty hashes that all sort before the new one: it is kept, the last other goes.
  std::set<std::string> full;
  // The names are 63 zeros followed by 'a' through 't', so all 20 sort before 64 'f's. Adding that
  // 21st name keeps 20 entries: the new one last, and the largest old one (ending in 't') dropped.
  for (int i = 0; i < 20; ++i) full.insert(std::string(63, '0') + static_cast<char>('a' + i));
  auto kept = add_blocked_hash(full, std::string(64, 'f'));
  ASSERT_EQ(kept.size(), 20u);
  EXPECT_EQ(kept.back(), std::string(64, 'f'));
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
  EXPECT_EQ(std::find(kept.begin(), kept.end(), std::string(63, '0') + 't'), kept.end());
  // Not full: simply added in order; already there: unchanged.
  EXPECT_EQ(add_blocked_hash({"b", "d"}, "c"), (std::vector<std::string>{"b", "c", "d"}));
  EXPECT_EQ(add_blocked_hash({"b", "d"}, "d"), (std::vector<std::string>{"b", "d"}));
}

// Only regular files directly inside are counted: 10 + 5 = 15. The nested file (100 bytes) and the
// 1000-byte file reached through a symlink are left out, and a missing folder gives 0.
TEST(UiPatchStore, directory_size_counts_regular_files_directly_inside) {
  UiFolder folder;
  EXPECT_EQ(directory_size(folder.ui() / "missing"), 0u);
  folder.write("objects/a", std::string(10, 'x'));
  folder.write("objects/b", std::string(5, 'x'));
  fs::create_directories(folder.objects() / "sub");
  std::ofstream(folder.objects() / "sub" / "c") << std::string(100, 'x');
  // The link is created before its target exists; the target is written just after, so the link
  // resolves when the size is measured.
  fs::create_symlink(folder.ui() / "elsewhere", folder.objects() / "link");
  std::ofstream(folder.ui() / "elsewhere") << std::string(1000, 'x');
  EXPECT_EQ(directory_size(folder.objects()), 15u);
  // Names absent from the referenced set come back in input order, matched exactly and
  // case-sensitively, so "B" and "b.part" are both unreferenced.
  EXPECT_EQ(collect_unreferenced_objects({"c", "a", "b.part", "B"}, {"a", "b"}),
            (std::vector<std::string>{"c", "b.part", "B"}));
}

// The count is raised before the patch is served. A marker holding only the hash reads as attempts
// 0, so it is counted to 1 as well.
TEST(UiPatchBoot, first_start_counts_the_attempt_and_serves_the_patch) {
  UiFolder folder;
  install(folder, ManifestDoc(kObjectA), kObjectA + ":0");
  boot(folder);
  EXPECT_EQ(folder.read("pending"), kObjectA + ":1");
  EXPECT_EQ(active_hash(folder), kObjectA);
  // A marker without a count is a first start too.
  UiFolder bare;
  install(bare, ManifestDoc(kObjectA), kObjectA);
  boot(bare);
  EXPECT_EQ(bare.read("pending"), kObjectA + ":1");
}

TEST(UiPatchBoot, an_unconfirmed_start_blocks_the_patch_and_falls_back) {
  for (const char* attempts : {":1", ":7"}) {
    UiFolder folder;
    install(folder, ManifestDoc(kObjectA), kObjectA + attempts);
    folder.write("blocked.json", std::string("[\"") + kHashB + "\"]");
    // A non-null active manifest is set first, so the test shows that boot clears it.
    folder.state.active = std::make_shared<const UiManifest>();
    boot(folder);
    // The new hash joins the list next to the existing entry.
    EXPECT_EQ(folder.read("blocked.json"), "[\"" + kObjectA + "\",\"" + kHashB + "\"]");
    EXPECT_TRUE(patch_files_gone(folder));
    EXPECT_EQ(active_hash(folder), "none");
    EXPECT_FALSE(fs::is_empty(folder.objects()));  // objects stay for a later patch
  }
}

// A bad signature, an older nativeVersion or a floor stamp above the manifest's gets the patch
// deleted. A signed text that is not a manifest is left on disk but still not served.
TEST(UiPatchBoot, stored_patch_that_no_longer_checks_out_is_deleted_or_left) {
  struct Case {
    const char* name;
    std::function<void(UiFolder&)> arrange;
    bool deleted;
  } cases[] = {
      {"wrong signature",
       [](UiFolder& f) { f.write("active.sig", shared_keys().sign("another text")); }, true},
      {"older program version",
       [](UiFolder& f) {
         ManifestDoc old(kObjectA);
         old.json["nativeVersion"] = "1.0.20";
         // The old manifest is installed over the default one with a valid signature, so only its
         // version is at fault.
         install(f, old, std::nullopt);
       },
       true},
      {"floor raised above its stamp",
       [](UiFolder& f) { f.write("manifest-floor", "2026-01-01T00:00:00Z"); }, true},
      {"signed but not a manifest",
       [](UiFolder& f) {
         f.write("active.json", "[1]");
         f.write("active.sig", shared_keys().sign("[1]"));
       },
       false},
  };
  for (const auto& c : cases) {
    UiFolder folder;
    install(folder, ManifestDoc(kObjectA), std::nullopt);
    c.arrange(folder);
    boot(folder);
    EXPECT_EQ(active_hash(folder), "none") << c.name;
    EXPECT_EQ(!folder.exists("active.json"), c.deleted) << c.name;
  }
}

// With no manifest, the first boot counts the marker to 1 and the second treats it as unconfirmed:
// the marker goes and the hash is blocked. A marker whose hash does not parse is left untouched,
// and the patch is served without a block. Without a ui folder, state.active stays null.
TEST(UiPatchBoot, marker_without_manifest_and_malformed_marker) {
  UiFolder folder;
  folder.write("pending", kObjectA + ":0");
  boot(folder);
  EXPECT_EQ(folder.read("pending"), kObjectA + ":1");
  boot(folder);
  EXPECT_FALSE(folder.exists("pending"));
  EXPECT_EQ(folder.read("blocked.json"), "[\"" + kObjectA + "\"]");

  UiFolder odd;
  install(odd, ManifestDoc(kObjectA), "not-a-hash:1");
  boot(odd);
  EXPECT_EQ(odd.read("pending"), "not-a-hash:1");
  EXPECT_EQ(active_hash(odd), kObjectA);
  EXPECT_FALSE(odd.exists("blocked.json"));

  // No folder `ui`: nothing is touched.
  BootInputs none;
  UiPatchState state;
  none.state = &state;
  boot_ui_patch(none);
  EXPECT_EQ(state.active, nullptr);
}

TEST(UiPatchBootFaults, failed_writes_keep_the_crash_list_and_the_marker_whole) {
  // The crash list cannot be replaced: the old list stays whole, the patch still goes.
  UiFolder folder;
  install(folder, ManifestDoc(kObjectA), kObjectA + ":1");
  folder.write("blocked.json", std::string("[\"") + kHashB + "\"]");
  for (auto step : {platform::os::FsStep::Write, platform::os::FsStep::Rename}) {
    // The hook fails only the chosen step, and only on paths containing blocked.json.
    folder.faults.fail = [step](platform::os::FsStep s, const fs::path& p) {
      return s == step && p.string().find("blocked.json") != std::string::npos;
    };
    // The patch is reinstalled on every pass because the previous boot removed it; blocked.json
    // stays from before.
    install(folder, ManifestDoc(kObjectA), kObjectA + ":1");
    boot(folder);
    EXPECT_EQ(folder.read("blocked.json"), std::string("[\"") + kHashB + "\"]");
    EXPECT_FALSE(folder.exists("blocked.json.tmp"));
    EXPECT_TRUE(patch_files_gone(folder));
  }

  // The marker cannot be rewritten: it stays ":0" whole, and a start that is
  // not on record does not serve the patch (it could crash at every start).
  for (auto step :
       {platform::os::FsStep::Write, platform::os::FsStep::Sync, platform::os::FsStep::Rename}) {
    UiFolder marker;
    install(marker, ManifestDoc(kObjectA), kObjectA + ":0");
    marker.faults.fail = [step](platform::os::FsStep s, const fs::path& p) {
      // The prefix match also catches any temporary file named after the marker.
      return s == step && p.filename().string().starts_with("pending");
    };
    boot(marker);
    EXPECT_EQ(marker.read("pending"), kObjectA + ":0");
    EXPECT_EQ(active_hash(marker), "none");
    // Once the attempt can be counted, the patch gets its first start.
    marker.faults.fail = nullptr;
    boot(marker);
    EXPECT_EQ(marker.read("pending"), kObjectA + ":1");
    EXPECT_EQ(active_hash(marker), kObjectA);
  }
}

TEST(UiPatchBootFaults, read_only_folder_serves_the_built_in_interface) {
  // A folder `ui` that cannot be written: neither the first start's count nor
  // the block of an unconfirmed start can be recorded, so no start serves it.
  for (const char* attempts : {":0", ":1"}) {
    UiFolder folder;
    install(folder, ManifestDoc(kObjectA), kObjectA + attempts);
    {
      // The lock is scoped, so the folder can be written again before the checks read it and the
      // fixture cleans it up.
      ReadOnlyFolder locked(folder.ui());
      boot(folder);
    }
    EXPECT_EQ(active_hash(folder), "none") << attempts;
    EXPECT_EQ(folder.read("pending"), kObjectA + attempts);
    EXPECT_TRUE(folder.exists("active.json")) << attempts;
    EXPECT_FALSE(folder.exists("blocked.json")) << attempts;
  }

  // A confirmed patch (no marker) needs nothing written: it is still served.
  UiFolder confirmed;
  // With no marker, boot has nothing to write, so the patch is served even from a locked folder.
  install(confirmed, ManifestDoc(kObjectA), std::nullopt);
  {
    ReadOnlyFolder locked(confirmed.ui());
    boot(confirmed);
  }
  EXPECT_EQ(active_hash(confirmed), kObjectA);
}
