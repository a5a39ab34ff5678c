#include "desktop/src/ui_patch/utc_stamp.h"

#include <gtest/gtest.h>

#include "platform/testing/temp_files.h"

namespace movark::ui_patch {
namespace {

namespace fs = std::filesystem;

TEST(UtcStamp, accepts_only_the_two_zulu_forms_without_range_checks) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"2025-03-01T10:00:00Z", true},
      {"2025-03-01T10:00:00.123Z", true},
      {"2025-03-01T10:00:00.5Z", true},
      {"9999-99-99T99:99:99Z", true},
      {"2025-03-01T10:00:00.Z", false},
      {"2025-03-01T10:00:00+03:00", false},
      {"2025-03-01 10:00:00Z", false},
      {"2025-03-01T10:00Z", false},
      {"2025-03-01t10:00:00Z", false},
      {"2025-03-01T10:00:00z", false},
      {"2025-03-01T10:00:00", false},
      {" 2025-03-01T10:00:00Z", false},
      {"2025-03-01T10:00:00Z ", false},
      {"2025-03-01T10:00:00ZZ", false},
      {"2025-03-01T10:00:00.1aZ", false},
      {"2025/03/01T10:00:00Z", false},
      {"2025-03-01T10-00:00Z", false},
      {"202a-03-01T10:00:00Z", false},
      {"\xD9\xA2"
       "025-03-01T10:00:00Z",
       false},  // Arabic-Indic digit
      {"", false},
  };
  for (const auto& [text, ok] : cases) {
    auto got = parse_utc_stamp(text);
    EXPECT_EQ(got.has_value(), ok) << text;
    if (ok && got) {
      EXPECT_EQ(*got, text);
    }
  }
}

TEST(UtcStamp, compares_stamps_as_bytes_against_the_floor) {
  using S = std::optional<std::string_view>;
  struct Case {
    S stamp, floor;
    bool at_least;
  };
  const std::vector<Case> cases = {
      {"2025-03-01T10:00:00Z", "2025-03-01T10:00:00Z", true},  // equal is enough
      {"2025-02-28T23:59:59Z", "2025-03-01T10:00:00Z", false},
      {"2025-03-02T00:00:00Z", "2025-03-01T10:00:00Z", true},
      {"2025-03-01T10:00:00.5Z", "2025-03-01T10:00:00Z", false},  // "." sorts before "Z"
      {"2025-03-01T10:00:00.5Z", "2025-03-01T10:00:00.50Z", true},
      {"2025-03-01T10:00:00.50Z", "2025-03-01T10:00:00.5Z", false},
      {std::nullopt, std::nullopt, false},  // no stamp: refused even without a floor
      {std::nullopt, "2025-03-01T10:00:00Z", false},
      {"yesterday", std::nullopt, false},
      {"2025-03-01T10:00:00Z", std::nullopt, true},
      {"2000-01-01T00:00:00Z", "garbage", true},  // a malformed floor is no floor
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stamp_at_least(c.stamp, c.floor), c.at_least)
        << c.stamp.value_or("<none>") << " vs " << c.floor.value_or("<none>");
  }
}

class FloorFile : public ::testing::Test {
 protected:
  void write(const std::string& bytes) {
    movark::testing::write_text(ui_ / "manifest-floor", bytes);
  }
  std::string read() { return movark::testing::read_text(ui_ / "manifest-floor"); }

  movark::testing::TempDir temp_{"movark-floor"};
  const fs::path ui_ = temp_.path();
};

TEST_F(FloorFile, reads_a_trimmed_stamp_and_treats_anything_else_as_no_floor) {
  EXPECT_EQ(read_manifest_floor(ui_), std::nullopt);  // missing
  write("  2025-03-01T10:00:00Z \n");
  EXPECT_EQ(read_manifest_floor(ui_), "2025-03-01T10:00:00Z");
  write("not a stamp");
  EXPECT_EQ(read_manifest_floor(ui_), std::nullopt);
  write("2025-03-01T10:00:00Z\n2025-03-02T10:00:00Z");
  EXPECT_EQ(read_manifest_floor(ui_), std::nullopt);
}

TEST_F(FloorFile, only_rises_and_is_written_without_a_line_end) {
  raise_manifest_floor(ui_, "2025-03-01T10:00:00Z");
  EXPECT_EQ(read(), "2025-03-01T10:00:00Z");

  raise_manifest_floor(ui_, "2025-02-01T10:00:00Z");  // older: untouched
  EXPECT_EQ(read(), "2025-03-01T10:00:00Z");

  write(" 2025-03-01T10:00:00Z\n");
  raise_manifest_floor(ui_, "2025-03-01T10:00:00Z");  // equal: the file keeps its bytes
  EXPECT_EQ(read(), " 2025-03-01T10:00:00Z\n");

  raise_manifest_floor(ui_, "2025-04-01T00:00:00.25Z");
  EXPECT_EQ(read(), "2025-04-01T00:00:00.25Z");

  write("garbage");  // no floor: any stamp rewrites it
  raise_manifest_floor(ui_, "2020-01-01T00:00:00Z");
  EXPECT_EQ(read(), "2020-01-01T00:00:00Z");
  for (const auto& entry : fs::directory_iterator(ui_))
    EXPECT_EQ(entry.path().filename(), "manifest-floor");  // no twin left behind
}

// A floor that a failed write tore would silently switch rollback protection
// off; the floor is replaced whole or not at all.
TEST_F(FloorFile, failed_write_keeps_the_previous_floor_whole) {
  write("2025-03-01T10:00:00Z");
  fs::create_directory(ui_ / "manifest-floor.tmp");  // the twin cannot be written
  raise_manifest_floor(ui_, "2025-05-01T10:00:00Z");
  EXPECT_EQ(read(), "2025-03-01T10:00:00Z");
  EXPECT_EQ(read_manifest_floor(ui_), "2025-03-01T10:00:00Z");
}

TEST_F(FloorFile, missing_folder_is_ignored) {
  raise_manifest_floor(ui_ / "absent", "2025-03-01T10:00:00Z");
  EXPECT_FALSE(fs::exists(ui_ / "absent"));
}

}  // namespace
}  // namespace movark::ui_patch
