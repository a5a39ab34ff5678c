/*
 * Checks PrivateTempDir::take and fresh_private_temp_dir with TMPDIR pointed, by TempDirEnv, at a
 * folder of each test's own that is restored afterwards. The case table plants something under the
 * usual name, tmp/app-<euid>. take is expected to reuse that entry only when it is a real
 * directory, not a link, owned by the effective user with mode exactly 0700; anything else must
 * yield a fresh sibling folder. A fresh folder must vanish with its contents once the
 * PrivateTempDir is destroyed, and whatever was planted under the usual name must stay as it was
 * found.
 */
#include "platform/os/temp_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/testing/temp_files.h"

namespace fs = std::filesystem;
using platform::os::PrivateTempDir;

namespace {

// Owner that the other-user case gives the planted folder to with chown.
constexpr uid_t kOtherUser = 65534;

// TMPDIR points into a folder of the test's own while it lives.
class TempDirEnv {
 public:
  // root_ is declared before tmp_, so it is built first and its path is ready for this
  // initializer; swapping the member order would read an unbuilt TempDir.
  TempDirEnv() : tmp_(root_.path() / "tmp") {
    fs::create_directory(tmp_);
    // The earlier TMPDIR, if any, is kept so the destructor can put it back; when it was unset
    // saved_ stays empty and the destructor unsets it again.
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    ::setenv("TMPDIR", tmp_.c_str(), 1);
  }
  ~TempDirEnv() {
    if (saved_) {
      ::setenv("TMPDIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  const fs::path& tmp() const { return tmp_; }
  fs::path root() const { return root_.path(); }
  // With an effective uid of 1000 this is <tmp>/app-1000, the path that non-fresh cases expect
  // take to return for the prefix "app".
  fs::path usual() const { return tmp_ / ("app-" + std::to_string(::geteuid())); }

 private:
  movark::testing::TempDir root_{"temp-files-test"};
  fs::path tmp_;
  std::optional<std::string> saved_;
};

struct Entry {
  bool exists = false;
  bool link = false;
  bool dir = false;
  uid_t owner = 0;
  unsigned mode = 0;
};

// Describes the entry itself and never a link's target, because lstat does not follow links; any
// lstat failure, such as a missing path, gives an Entry with exists false.
Entry look(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  // Masking with 07777 keeps permission, setuid, setgid and sticky bits and drops the file-type
  // bits, so a 0700 folder compares equal to 0700.
  return {true, S_ISLNK(st.st_mode), S_ISDIR(st.st_mode), st.st_uid, st.st_mode & 07777u};
}

bool is_private_folder(const fs::path& path) {
  Entry e = look(path);
  // The mode must be exactly 0700: 0750, 0770 or an added sticky bit all fail.
  return e.exists && !e.link && e.dir && e.owner == ::geteuid() && e.mode == 0700;
}

}  // namespace

TEST(PrivateTempDir, takes_the_usual_folder_only_when_it_is_private) {
  struct Case {
    const char* what;
    // Makes what is found under the usual name; answers false to skip the case.
    std::function<bool(const TempDirEnv&)> plant;
    // True when take must refuse what was planted and make a new folder instead.
    bool fresh;
  } cases[] = {
      {"missing", [](const TempDirEnv&) { return true; }, false},
      {"private, left by an earlier run",
       [](const TempDirEnv& env) {
         fs::create_directory(env.usual());
         fs::permissions(env.usual(), fs::perms(0700));
         movark::testing::write_text(env.usual() / "left", "earlier");
         return true;
       },
       false},
      {"open to everyone",
       [](const TempDirEnv& env) {
         fs::create_directory(env.usual());
         fs::permissions(env.usual(), fs::perms(0777));
         return true;
       },
       true},
      {"open to the group",
       [](const TempDirEnv& env) {
         fs::create_directory(env.usual());
         fs::permissions(env.usual(), fs::perms(0770));
         return true;
       },
       true},
      {"a link to a private folder",
       [](const TempDirEnv& env) {
         fs::create_directory(env.root() / "elsewhere");
         fs::permissions(env.root() / "elsewhere", fs::perms(0700));
         fs::create_directory_symlink(env.root() / "elsewhere", env.usual());
         return true;
       },
       true},
      {"a file",
       [](const TempDirEnv& env) {
         movark::testing::write_text(env.usual(), "not a folder");
         return true;
       },
       true},
      {"another user's private folder",
       [](const TempDirEnv& env) {
         if (::geteuid() != 0) return false;  // only root can give a folder away
         fs::create_directory(env.usual());
         fs::permissions(env.usual(), fs::perms(0700));
         // The case is skipped, not failed, when chown cannot give the folder away.
         return ::chown(env.usual().c_str(), kOtherUser, kOtherUser) == 0;
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirEnv env;
    // Each case builds its own TempDirEnv, so nothing planted by one case is seen by the next.
    if (!c.plant(env)) continue;
    // Snapshot taken before take, so the later checks can show the usual entry was not changed.
    Entry planted = look(env.usual());

    std::optional<fs::path> taken_path;
    {
      auto taken = PrivateTempDir::take("app");
      ASSERT_TRUE(taken) << taken.error();
      // Moved out of the answer: the emptied answer removes nothing.
      PrivateTempDir dir = std::move(*taken);
      // Replacing the answer destroys the moved-from value while dir is still alive, so any
      // removal made by it would show in the checks below.
      taken = platform::make_error("dropped");
      taken_path = dir.path();
      EXPECT_EQ(dir.fresh(), c.fresh);
      EXPECT_TRUE(is_private_folder(dir.path()));
      if (c.fresh) {
        // rfind with position 0 is a prefix test: the fresh folder's name must start with the
        // usual name followed by a dash.
        EXPECT_EQ(dir.path().parent_path(), env.tmp());
        EXPECT_EQ(dir.path().filename().string().rfind(env.usual().filename().string() + "-", 0),
                  0u);
        // What the process leaves in it goes with it.
        fs::create_directory(dir.path() / "webview");
        movark::testing::write_text(dir.path() / "webview" / "cache", "x");
        movark::testing::write_text(dir.path() / "package.exe", "x");
      } else {
        EXPECT_EQ(dir.path(), env.usual());
      }
    }
    if (c.fresh) {
      // symlink_status is used so that a leftover dangling link would still count as existing.
      EXPECT_FALSE(fs::exists(fs::symlink_status(*taken_path)));
      // The folder of the usual name is left exactly as it was found.
      Entry after = look(env.usual());
      EXPECT_EQ(after.link, planted.link);
      EXPECT_EQ(after.dir, planted.dir);
      EXPECT_EQ(after.owner, planted.owner);
      EXPECT_EQ(after.mode, planted.mode);
      // Only a real directory can be checked for content; take must not have put anything in it.
      if (planted.dir && !planted.link) {
        EXPECT_TRUE(fs::is_empty(env.usual()));
      }
      // In the link case the link's target must not have gained anything through the link; the
      // other cases never create it.
      EXPECT_TRUE(!fs::exists(env.root() / "elsewhere") || fs::is_empty(env.root() / "elsewhere"));
    } else {
      // A later run finds the usual folder and what was left in it.
      EXPECT_TRUE(is_private_folder(env.usual()));
      // Only the earlier-run case plants this file; the missing case has nothing to check.
      if (fs::exists(env.usual() / "left")) {
        EXPECT_EQ(movark::testing::read_text(env.usual() / "left"), "earlier");
      }
    }
  }
}

TEST(PrivateTempDir, fresh_folders_are_private_and_never_shared) {
  TempDirEnv env;
  // Two calls with the same prefix must give distinct folders, each one private.
  auto first = platform::os::fresh_private_temp_dir("app");
  auto second = platform::os::fresh_private_temp_dir("app");
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(second) << second.error();
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(is_private_folder(*first));
  EXPECT_TRUE(is_private_folder(*second));
  // Making fresh folders never creates the usual folder as a side effect.
  EXPECT_FALSE(fs::exists(env.usual()));
}

TEST(PrivateTempDir, a_missing_temporary_directory_gives_the_system_text) {
  TempDirEnv env;
  ::setenv("TMPDIR", (env.root() / "missing").c_str(), 1);
  // TMPDIR now names a path that does not exist; env's destructor restores the value saved before
  // env changed it, so this override is undone as well.
  auto taken = PrivateTempDir::take("app");
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error(), "No such file or directory (os error 2)");
}
