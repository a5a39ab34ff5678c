#include "desktop/src/ui_patch/error_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "desktop/src/ui_patch/paths.h"
#include "desktop/tests/support/join_text.h"
#include "platform/testing/temp_files.h"

namespace movark::ui_patch {
namespace {

namespace fs = std::filesystem;
using movark::testing::join_text;

std::string repeat(std::string_view unit, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

class ErrorLog : public ::testing::Test {
 protected:
  std::string log() { return movark::testing::read_text(ui_ / "last-error.log"); }

  movark::testing::TempDir temp_{"movark-log"};
  const fs::path root_ = temp_.path();
  const fs::path ui_ = root_ / "ui";
};

TEST_F(ErrorLog, first_entry_creates_the_folder_and_later_ones_append) {
  append_error_log_in(ui_, "prepare", "manifest refused");
  append_error_log_in(ui_, "kill-switch", "aktif yama kaldırıldı");
  EXPECT_EQ(log(), "[prepare] manifest refused\n[kill-switch] aktif yama kaldırıldı\n");
}

TEST_F(ErrorLog, program_messages_are_written_unchanged) {
  append_error_log_in(ui_, "updater-binding", "first line\nsecond\tline");
  EXPECT_EQ(log(), "[updater-binding] first line\nsecond\tline\n");
}

TEST_F(ErrorLog, deletes_a_file_larger_than_64_kib_before_appending) {
  fs::create_directories(ui_);
  std::ofstream(ui_ / "last-error.log", std::ios::binary) << std::string(65536, 'x');
  append_error_log_in(ui_, "t", "m");
  EXPECT_EQ(fs::file_size(ui_ / "last-error.log"), 65536u + 6);  // at the bound: kept

  append_error_log_in(ui_, "t", "next");  // now above it: starts a new file
  EXPECT_EQ(log(), "[t] next\n");
}

TEST_F(ErrorLog, a_folder_that_cannot_be_made_is_ignored) {
  std::ofstream(root_ / "file") << "x";
  append_error_log_in(root_ / "file" / "ui", "t", "m");  // no throw, no file
  EXPECT_FALSE(fs::exists(root_ / "file" / "ui"));
}

TEST_F(ErrorLog, concurrent_writers_leave_whole_lines) {
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < 100; ++i)
        append_error_log_in(ui_, join_text({"w", std::to_string(w)}),
                            join_text({"entry ", std::to_string(i)}));
    });
  }
  for (auto& t : writers) t.join();
  std::istringstream in(log());
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    EXPECT_TRUE(line.starts_with("[w") && line.find("] entry ") == 3) << line;
  }
  EXPECT_EQ(lines, 400);
}

TEST(SanitizeLogText, blanks_control_and_separator_characters_and_cuts_by_characters) {
  const std::vector<std::tuple<std::string, std::size_t, std::string>> cases = {
      {"line\nfeed\ttab\rcr", 100, "line feed tab cr"},
      {std::string("nul\0end", 7), 100, "nul end"},
      {"del\x7F c1\xC2\x85\xC2\x9F end\xC2\xA0", 100, "del  c1   end\xC2\xA0"},  // NBSP kept
      {"ls\xE2\x80\xA8ps\xE2\x80\xA9", 100, "ls ps "},
      {"kept: ş ğ — 😀", 100, "kept: ş ğ — 😀"},
      {"abcdef", 3, "abc"},
      {"şşşş", 3, "şşş"},
      {"😀😀", 1, "😀"},
      {"bad \xFF byte", 100, "bad \xEF\xBF\xBD byte"},
      {"", 10, ""},
  };
  for (const auto& [input, max, expected] : cases)
    EXPECT_EQ(sanitize_log_text(input, max), expected) << input;
}

TEST_F(ErrorLog, page_entries_are_cleaned_and_cut) {
  EXPECT_EQ(ui_patch_log_in(ui_, repeat("c", 100), "bir\nsatır\tdaha"), nullptr);
  EXPECT_EQ(log(), join_text({"[", repeat("c", 40), "] bir satır daha\n"}));

  fs::remove(ui_ / "last-error.log");
  ui_patch_log_in(ui_, "update", repeat("ş", 501));  // 1,002 bytes, 501 characters
  EXPECT_EQ(log(), "[update] " + repeat("ş", 500) + "\n");

  fs::remove(ui_ / "last-error.log");
  ui_patch_log_in(ui_, "a]\nb", "x\u2028y");
  EXPECT_EQ(log(), "[a] b] x y\n");  // one line whatever the page sends
}

TEST_F(ErrorLog, resolves_the_ui_folder_under_the_user_data_folder) {
  const char* old = std::getenv("XDG_DATA_HOME");
  std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
  auto dir = ui_dir();
  ASSERT_TRUE(dir.ok()) << dir.error();
  EXPECT_EQ(*dir, root_ / "com.movark.desktop" / "ui");
  EXPECT_FALSE(fs::exists(*dir));  // resolving does not create it

  EXPECT_EQ(ui_patch_log("ctx", "msg"), nullptr);
  append_error_log("release-control", "own text");
  EXPECT_EQ(movark::testing::read_text(*dir / "last-error.log"),
            "[ctx] msg\n[release-control] own text\n");
  if (old)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace movark::ui_patch
