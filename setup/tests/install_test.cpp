// The silent install road with the real carried package, and with a stand-in
// package where the uninstall entry has to be in a given state afterwards.
#include "setup/src/main/install.h"

#include <sys/stat.h>

#include "platform/os/registry.h"
#include "setup/src/main/carried_package.h"
#include "setup/src/main/package.h"
#include "setup/tests/setup_env.h"

namespace movark::setup::testing {
namespace {

using platform::os::RegValue;

class InstallTest : public SetupEnv {
 protected:
  std::vector<uint8_t> fake_ = read_bytes(FAKE_PACKAGE);

  // Writes the three uninstall values that the install's check and launch both read.
  static void set_entry(const std::string& version, const std::string& folder,
                        const std::string& binary) {
    ASSERT_TRUE(platform::os::set_values(kUninstallKey, {{"DisplayVersion", {"REG_SZ", version}},
                                                         {"InstallLocation", {"REG_SZ", folder}},
                                                         {"MainBinaryName", {"REG_SZ", binary}}}));
  }
};

TEST_F(InstallTest, real_package_installs_the_program_and_registers_it) {
  auto result = run_silent_install(carried_package(), temp_folder());
  ASSERT_TRUE(result) << result.error();

  auto app = installed_app_path();
  ASSERT_TRUE(app);
  // Installed and recorded under the configuration's main binary name.
  EXPECT_EQ(*app, program_folder() / "Movark");
  EXPECT_EQ(read_uninstall_value("MainBinaryName"), "Movark");
  // The installed program must be a regular file the owner can execute.
  struct stat st {};
  ASSERT_EQ(::stat(app->c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  EXPECT_EQ(read_uninstall_value("DisplayVersion"), "1.0.21");
  EXPECT_NE(read_text(package_log()).find("mode=silent result=ok"), std::string::npos);
  // The package file is gone; the private folder stays private.
  EXPECT_TRUE(package_files().empty());
  // lstat does not follow a link, so the check sees the folder itself. Its mode must stay 0700.
  struct stat dir {};
  ASSERT_EQ(::lstat(private_tmp().c_str(), &dir), 0);
  EXPECT_EQ(dir.st_mode & 0777, 0700u);
}

TEST_F(InstallTest, real_package_failure_is_reported_with_its_exit_code) {
  // A file where the program folder belongs: the package cannot install.
  write_text(program_folder(), "in the way");
  auto result = run_silent_install(carried_package(), temp_folder());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "setup exited with an error (exit code: 1)");
  EXPECT_NE(read_text(package_log()).find("mode=silent result=error: "), std::string::npos);
  EXPECT_TRUE(package_files().empty());
}

TEST_F(InstallTest, package_runs_with_the_silent_switch_only) {
  fs::path args = root_ / "args";
  ::setenv("FAKE_PACKAGE_ARGS", args.c_str(), 1);
  ::setenv("FAKE_PACKAGE_EXIT", "3", 1);
  auto result = run_silent_install(fake_, temp_folder());
  ::unsetenv("FAKE_PACKAGE_ARGS");
  ::unsetenv("FAKE_PACKAGE_EXIT");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "setup exited with an error (exit code: 3)");
  EXPECT_EQ(read_text(args), "/S\n");
  EXPECT_TRUE(package_files().empty());
}

// After the package exits, the uninstall entry decides success. Its version must equal 1.0.21:
// outer quotes are tolerated, a trailing blank is not. Its location and binary name must name an
// existing regular file.
TEST_F(InstallTest, uninstall_entry_decides_the_outcome) {
  fs::path folder = root_ / "programs";
  fs::create_directories(folder / "a_folder");
  write_text(folder / "movark_desktop", "#!/bin/sh\n");
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::optional<std::string> error;  // nothing: success
  };
  const std::vector<Case> cases = {
      {"no entry", [] { (void)platform::os::delete_key(kUninstallKey); },
       "registered version is None, expected 1.0.21"},
      {"wrong version", [&] { set_entry("1.0.20", folder, "movark_desktop"); },
       "registered version is Some(\"1.0.20\"), expected 1.0.21"},
      {"trailing blank", [&] { set_entry("1.0.21 ", folder, "movark_desktop"); },
       "registered version is Some(\"1.0.21 \"), expected 1.0.21"},
      {"quoted version", [&] { set_entry("\"1.0.21\"", folder, "movark_desktop"); }, std::nullopt},
      {"folder with trailing separator",
       [&] { set_entry("1.0.21", folder.string() + "/", "movark_desktop"); }, std::nullopt},
      {"missing program file", [&] { set_entry("1.0.21", folder, "gone"); },
       "installed app not found"},
      {"a folder, not a program", [&] { set_entry("1.0.21", folder, "a_folder"); },
       "installed app not found"},
      {"no binary name",
       [&] {
         (void)platform::os::delete_key(kUninstallKey);
         ASSERT_TRUE(platform::os::set_values(kUninstallKey,
                                              {{"DisplayVersion", {"REG_SZ", "1.0.21"}},
                                               {"InstallLocation", {"REG_SZ", folder.string()}}}));
       },
       "installed app not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    // Each case runs a whole install, and in every case the package file is removed afterwards.
    auto result = run_silent_install(fake_, temp_folder());
    if (c.error) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), *c.error);
    } else {
      EXPECT_TRUE(result) << result.error();
    }
    EXPECT_TRUE(package_files().empty());
  }
}

std::string emoji(int count) {
  std::string s;
  // One 4-byte UTF-8 character that counts as two UTF-16 units.
  for (int i = 0; i < count; ++i) s += "\xF0\x9F\x98\x80";  // two UTF-16 units each
  return s;
}

// Length limits count UTF-16 units, not bytes. 2047 units are read, 2048 are refused. 1023 + 512 ×
// 2 = 2047 is read, while 1024 + 512 × 2 = 2048 is refused. A non-string value reads as nothing.
TEST_F(InstallTest, values_are_read_as_the_registry_hands_them_out) {
  ASSERT_TRUE(platform::os::set_values(
      kUninstallKey, {{"Quoted", {"REG_SZ", "\"\"a \"b\" c\"\""}},
                      {"Longest", {"REG_SZ", std::string(2047, 'x')}},
                      {"TooLong", {"REG_SZ", std::string(2048, 'x')}},
                      // 1,024 + 512 x 2 = 2,048 UTF-16 units, in 3,072 bytes.
                      {"TooLongInUtf16", {"REG_SZ", std::string(1024, 'x') + emoji(512)}},
                      {"LongestInUtf16", {"REG_SZ", std::string(1023, 'x') + emoji(512)}},
                      {"Number", {"REG_DWORD", "7"}},
                      {"Empty", {"REG_SZ", ""}}}));
  // Stored as ""a "b" c"": every leading and trailing quote is stripped, while inner quotes stay.
  EXPECT_EQ(read_uninstall_value("Quoted"), "a \"b\" c");
  EXPECT_EQ(read_uninstall_value("Longest"), std::string(2047, 'x'));
  EXPECT_EQ(read_uninstall_value("TooLong"), std::nullopt);
  EXPECT_EQ(read_uninstall_value("TooLongInUtf16"), std::nullopt);
  EXPECT_TRUE(read_uninstall_value("LongestInUtf16"));
  EXPECT_EQ(read_uninstall_value("Number"), std::nullopt);
  EXPECT_EQ(read_uninstall_value("Empty"), "");
  EXPECT_EQ(read_uninstall_value("Missing"), std::nullopt);
}

TEST_F(InstallTest, empty_install_location_gives_the_bare_name) {
  set_entry("1.0.21", "", "movark_desktop");
  // With an empty location, the path is the binary name alone.
  EXPECT_EQ(installed_app_path(), fs::path("movark_desktop"));
}

// A longer stale file with mode 0644 must be replaced: afterwards it holds exactly the new bytes
// and has mode 0700, not leftover bytes from before.
TEST_F(InstallTest, stale_package_file_is_replaced_not_appended_to) {
  fs::path path = package_file_path(temp_folder());
  write_text(path, std::string(fake_.size() + 4096, 'z'));
  ::chmod(path.c_str(), 0644);
  auto written = write_embedded_installer(fake_, temp_folder());
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(*written, path);
  EXPECT_EQ(read_bytes(path), fake_);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(InstallTest, carried_package_is_written_byte_for_byte) {
  auto written = write_embedded_installer(carried_package(), temp_folder());
  ASSERT_TRUE(written) << written.error();
  auto bytes = read_bytes(*written);
  auto carried = carried_package();
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), carried.begin(), carried.end()));
}

// A link at the package file's place makes the write fail, and nothing is created at the link's
// target.
TEST_F(InstallTest, a_link_in_place_of_the_package_file_is_refused) {
  fs::path elsewhere = root_ / "elsewhere";
  fs::create_directories(elsewhere);
  fs::path path = package_file_path(temp_folder());
  fs::create_symlink(elsewhere / "target", path);
  auto written = write_embedded_installer(fake_, temp_folder());
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().rfind("cannot write temp file: ", 0), 0u) << written.error();
  EXPECT_FALSE(fs::exists(elsewhere / "target"));
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

// A missing folder stops both roads before any package starts. They give the same error, and no
// package log is written.
TEST_F(InstallTest, unwritable_temporary_folder_starts_nothing) {
  fs::path missing = root_ / "missing";
  auto result = run_silent_install(carried_package(), missing);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "cannot write temp file: No such file or directory (os error 2)");
  auto opened = open_classic_installer(carried_package(), missing);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), result.error());
  EXPECT_FALSE(fs::exists(package_log()));
}

TEST(InstallTexts, exit_codes_and_debug_views) {
  EXPECT_EQ(exit_code_text(1), "exit code: 1");
  // Codes from 0x80000000 up are shown as lowercase hexadecimal, smaller ones in decimal.
  EXPECT_EQ(exit_code_text(0xC0000005u), "exit code: 0xc0000005");
  EXPECT_EQ(exit_code_text(0x80000000u), "exit code: 0x80000000");
  EXPECT_EQ(debug_text(std::nullopt), "None");
  EXPECT_EQ(debug_text(std::string("a\"b\\c\td\re\nf")), "Some(\"a\\\"b\\\\c\\td\\re\\nf\")");
  EXPECT_EQ(debug_text(std::string("x\0y", 3)), "Some(\"x\\0y\")");
  EXPECT_EQ(debug_text(std::string("\x1b"
                                   "ç")),
            "Some(\"\\u{1b}ç\")");
}

}  // namespace
}  // namespace movark::setup::testing
