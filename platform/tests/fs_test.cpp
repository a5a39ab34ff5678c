/*
 * Checks write_atomic, which writes new bytes to a twin file, syncs it, renames it over the target
 * and then syncs the folder. FsFaults lets a test see each step with its path and make any chosen
 * step fail. failed_stage reports where a failed write stopped.
 */
#include "platform/os/fs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/testing/temp_files.h"

namespace fs = std::filesystem;
using platform::os::AtomicStage;
using platform::os::AtomicWriteOptions;
using platform::os::FsFaults;
using platform::os::FsStep;
using platform::os::write_atomic;

namespace {

void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace

TEST(WriteAtomic, a_failed_step_fails_the_write_and_keeps_the_old_file) {
  struct Case {
    FsStep step;
    AtomicStage stage;
    const char* error;
  } cases[] = {
      {FsStep::Write, AtomicStage::Write, "injected write failure"},
      {FsStep::Sync, AtomicStage::Write, "injected sync failure"},
      {FsStep::Rename, AtomicStage::Rename, "injected rename failure"},
  };
  for (const auto& c : cases) {
    movark::testing::TempDir dir("fs-test");
    ASSERT_FALSE(dir.path().empty());
    const fs::path target = dir.path() / "record.json";
    write_file(target, "old");
    FsFaults faults;
    // Fails only the step under test and lets every other step pass.
    faults.fail = [&](FsStep s, const fs::path&) { return s == c.step; };
    // Starts at Open, which no case expects, so the check below fails unless write_atomic sets the
    // stage.
    AtomicStage stage = AtomicStage::Open;
    AtomicWriteOptions options;
    options.faults = &faults;
    options.failed_stage = &stage;
    auto r = write_atomic(target, "new", options);
    ASSERT_FALSE(r) << c.error;
    EXPECT_EQ(r.error(), c.error);
    // A failed sync of the twin is reported as the Write stage, while the rename has its own
    // stage.
    EXPECT_EQ(stage, c.stage) << c.error;
    EXPECT_EQ(movark::testing::read_text(target), "old") << c.error;
    // No twin under the default name is left behind after any of these failures.
    EXPECT_FALSE(fs::exists(dir.path() / "record.json.tmp")) << c.error;
  }
}

TEST(WriteAtomic, syncs_the_twin_before_the_rename_and_the_folder_after_it) {
  movark::testing::TempDir dir("fs-test");
  ASSERT_FALSE(dir.path().empty());
  const fs::path target = dir.path() / "record.json";
  const fs::path twin = dir.path() / "record.part";
  write_file(target, "old");
  std::vector<std::pair<FsStep, fs::path>> steps;
  FsFaults faults;
  // Records every step in order and fails none.
  faults.fail = [&](FsStep s, const fs::path& p) {
    steps.emplace_back(s, p);
    return false;
  };
  AtomicWriteOptions options;
  options.twin = twin;
  options.faults = &faults;
  ASSERT_TRUE(write_atomic(target, "new", options));
  // The rename is reported under the target path, and the last sync is reported under the folder.
  const std::vector<std::pair<FsStep, fs::path>> expected = {{FsStep::Write, twin},
                                                             {FsStep::Sync, twin},
                                                             {FsStep::Rename, target},
                                                             {FsStep::Sync, dir.path()}};
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(movark::testing::read_text(target), "new");

  // The new bytes are already in place when only the folder sync fails.
  faults.fail = [&](FsStep s, const fs::path& p) { return s == FsStep::Sync && p == dir.path(); };
  // Success is still returned, and the twin does not remain after the rename.
  ASSERT_TRUE(write_atomic(target, "newer", options));
  EXPECT_EQ(movark::testing::read_text(target), "newer");
  EXPECT_FALSE(fs::exists(twin));
}
