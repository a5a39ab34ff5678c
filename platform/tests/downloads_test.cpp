/*
 * Checks how download names are made safe, numbered and reserved, and where the download folder is
 * found. download_file_name reduces a suggested name to one plain file name. numbered_file_name
 * adds a counter before the last extension. reserve_download_file creates an empty file under the
 * first free name inside a folder. Environment changes go through Env, which puts each variable
 * back when it leaves scope.
 */
#include "platform/os/downloads.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/temp_files.h"

namespace fs = std::filesystem;
using platform::os::download_file_name;
using platform::os::numbered_file_name;
using platform::os::reserve_download_file;

namespace {

// Binary mode writes the bytes exactly as given, with no newline translation.
void write(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Sets an environment variable for one test and puts the old value back.
struct Env {
  std::string name;
  // Empty when the variable was unset before, so the destructor unsets it again instead of setting
  // an empty value.
  std::optional<std::string> old;
  Env(std::string n, const char* value) : name(std::move(n)) {
    if (const char* v = std::getenv(name.c_str())) old = v;
    if (value) {
      ::setenv(name.c_str(), value, 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  ~Env() {
    if (old) {
      ::setenv(name.c_str(), old->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
};

}  // namespace

TEST(DownloadNames, keeps_a_plain_name_and_cuts_everything_else_to_one) {
  // Pairs of suggested and expected names. A path keeps only its last part, a name with nothing
  // left becomes download, and control and format characters are dropped. Names are cut to 200
  // bytes with the extension kept, so 250 x plus .png gives 196 x plus .png. A tail after the last
  // dot that holds blanks is not an extension, so 210 y plus such a tail is cut to 200 y.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"qr-Masa 1.png", "qr-Masa 1.png"},
      {"qr-Bahçe Terası.png", "qr-Bahçe Terası.png"},
      {"../../.bashrc", "bashrc"},
      {"..\\..\\evil.exe", "evil.exe"},
      {"/etc/passwd", "passwd"},
      {"a/b/../c.csv", "c.csv"},
      {"..", "download"},
      {".", "download"},
      {"", "download"},
      {"rapor\n\t.csv", "rapor.csv"},
      {"  menü.png. ", "menü.png"},
      {"dir/", "download"},
      {"fatura\u202Egnp.exe", "faturagnp.exe"},
      {"\u2066rapor\u2069\u200F.csv", "rapor.csv"},
      {"a\u0085b\u009B.png", "ab.png"},
      {"rapor\xFF\xC0\xAF.csv", "rapor.csv"},
      {"\uFEFF.gizli", "gizli"},
      {std::string(195, 'a') + "      .png", std::string(195, 'a') + ".png"},
      {std::string(250, 'x') + ".png", std::string(196, 'x') + ".png"},
      {std::string(150, 'm') + std::string(80, '.') + ".png", std::string(150, 'm') + ".png"},
      {std::string(197, 'r') + " .  " + std::string(10, 'r'), std::string(197, 'r')},
      {std::string(210, 'y') + ".bu bir uzantı değil", std::string(200, 'y')},
  };
  for (const auto& [suggested, expected] : cases)
    EXPECT_EQ(download_file_name(suggested), expected) << suggested;
}

TEST(DownloadNames, cuts_a_long_name_at_a_character_boundary) {
  std::string long_name;
  for (int i = 0; i < 150; ++i) long_name += "ş";  // two bytes each
  std::string name = download_file_name(long_name);
  EXPECT_LE(name.size(), 200u);
  EXPECT_EQ(name.size() % 2, 0u);
  name = download_file_name("qr-" + long_name + ".png");
  // With qr- and .png taking 7 bytes, 193 bytes of two-byte letters would reach 200 but split a
  // letter, so 192 are kept and the name is 199 bytes.
  EXPECT_EQ(name, "qr-" + long_name.substr(0, 192) + ".png");
}

TEST(DownloadNames, numbers_before_the_last_extension) {
  EXPECT_EQ(numbered_file_name("menu.png", 1), "menu (1).png");
  EXPECT_EQ(numbered_file_name("rapor.tar.gz", 2), "rapor.tar (2).gz");
  EXPECT_EQ(numbered_file_name("README", 3), "README (3)");
}

TEST(DownloadFiles, a_taken_name_gets_the_next_number_and_nothing_is_overwritten) {
  movark::testing::TempDir dir("downloads-test");
  ASSERT_FALSE(dir.path().empty());
  write(dir.path() / "menu.png", "first");
  write(dir.path() / "menu (1).png", "second");
  // menu.png and menu (1).png are taken, so the first free number is 2.
  auto reserved = reserve_download_file(dir.path(), "menu.png");
  ASSERT_TRUE(reserved) << reserved.error();
  EXPECT_EQ(*reserved, dir.path() / "menu (2).png");
  EXPECT_TRUE(fs::exists(*reserved));
  EXPECT_EQ(fs::file_size(*reserved), 0u);
  EXPECT_EQ(movark::testing::read_text(dir.path() / "menu.png"), "first");
  EXPECT_EQ(movark::testing::read_text(dir.path() / "menu (1).png"), "second");
  // The file reserved above now exists, so this call gets 3.
  auto again = reserve_download_file(dir.path(), "menu.png");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, dir.path() / "menu (3).png");
}

TEST(DownloadFiles, stays_inside_the_folder_and_makes_it_when_missing) {
  movark::testing::TempDir dir("downloads-test");
  const fs::path folder = dir.path() / "İndirilenler";
  // The folder is created on demand, and the dot segments are stripped from the name.
  auto reserved = reserve_download_file(folder, "../../outside.png");
  ASSERT_TRUE(reserved) << reserved.error();
  EXPECT_EQ(*reserved, folder / "outside.png");
  EXPECT_FALSE(fs::exists(dir.path() / "outside.png"));
}

TEST(DownloadFiles, does_not_follow_a_link_planted_under_the_name) {
  movark::testing::TempDir dir("downloads-test");
  write(dir.path() / "target.txt", "keep");
  // A link under the wanted name counts as taken, and its target must stay untouched.
  fs::create_symlink(dir.path() / "target.txt", dir.path() / "menu.png");
  auto reserved = reserve_download_file(dir.path(), "menu.png");
  ASSERT_TRUE(reserved) << reserved.error();
  EXPECT_EQ(*reserved, dir.path() / "menu (1).png");
  EXPECT_EQ(movark::testing::read_text(dir.path() / "target.txt"), "keep");
}

TEST(DownloadFolder, follows_the_environment_then_user_dirs_then_home) {
  movark::testing::TempDir dir("downloads-test");
  Env home("HOME", dir.path().c_str());
  Env config("XDG_CONFIG_HOME", nullptr);
  {
    // This Env ends with the block, so the one declared after it saves the original value rather
    // than this one.
    Env env("XDG_DOWNLOAD_DIR", "/srv/indirilen");
    EXPECT_EQ(*platform::os::download_folder(), fs::path("/srv/indirilen"));
  }
  Env env("XDG_DOWNLOAD_DIR", nullptr);
  EXPECT_EQ(*platform::os::download_folder(), dir.path() / "Downloads");
  fs::create_directories(dir.path() / ".config");
  // Once the user-dirs file is present, it wins over Downloads, and $HOME in its quoted value is
  // expanded.
  write(dir.path() / ".config" / "user-dirs.dirs",
        "# yorum\nXDG_DOWNLOAD_DIR=\"$HOME/İndirilenler\"\n");
  EXPECT_EQ(*platform::os::download_folder(), dir.path() / "İndirilenler");
}
