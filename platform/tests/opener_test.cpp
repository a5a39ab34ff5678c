#include "platform/os/opener.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Puts a stand-in xdg-open first on PATH for the life of the fixture.
class FakeXdgOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("opener-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    log_ = dir_ / "args";
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(dir_);
  }
  // The stand-in writes each argument on its own line, then exits with `code`.
  void install(int code) {
    std::ofstream script(dir_ / "xdg-open");
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log_.string()
           << "'\nexit " << code << "\n";
    script.close();
    fs::permissions(dir_ / "xdg-open", fs::perms::owner_all);
  }
  std::string args() const {
    std::ifstream in(log_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  fs::path dir_;
  fs::path log_;
  std::string old_path_;
};

}  // namespace

TEST_F(FakeXdgOpen, hands_the_url_over_as_one_argument_and_waits_for_the_report) {
  install(0);
  const std::string url = "tel:+90 (212) $(touch pwned); 555";
  EXPECT_TRUE(platform::os::SystemOpener().open(url));
  EXPECT_EQ(args(), url + "\n");
  EXPECT_FALSE(fs::exists("pwned"));

  install(3);
  auto failed = platform::os::open_with_default_handler("https://example.com/");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "xdg-open exited with code 3");
  EXPECT_EQ(args(), "https://example.com/\n");
}

// Without a desktop, xdg-open runs the browser in the foreground and ends
// only with it: the caller must not be held that long.
TEST_F(FakeXdgOpen, a_handler_still_running_counts_as_started_without_holding_the_caller) {
  const fs::path hold = dir_ / "hold";
  std::ofstream(hold).put('x');
  {
    std::ofstream script(dir_ / "xdg-open");
    // Ends on its own after a minute, so that a caller that waits fails instead of hanging.
    script << "#!/bin/sh\nn=0\nwhile [ -e '" << hold.string()
           << "' ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done\n";
  }
  fs::permissions(dir_ / "xdg-open", fs::perms::owner_all);
  const auto started = std::chrono::steady_clock::now();
  auto opened = platform::os::SystemOpener().open("https://example.com/");
  const auto waited = std::chrono::steady_clock::now() - started;
  fs::remove(hold);  // lets the stand-in end
  EXPECT_TRUE(opened);
  EXPECT_LT(waited, std::chrono::seconds(30));
}

TEST_F(FakeXdgOpen, refuses_option_like_text_without_starting_anything) {
  install(0);
  EXPECT_FALSE(platform::os::SystemOpener().open("--help"));
  EXPECT_FALSE(platform::os::SystemOpener().open(""));
  EXPECT_FALSE(fs::exists(log_));
}

TEST(RecordingOpener, records_every_url_and_fails_when_told) {
  platform::os::RecordingOpener opener;
  EXPECT_TRUE(opener.open("a"));
  opener.fail_with("no handler");
  EXPECT_EQ(opener.open("b").error(), "no handler");
  EXPECT_EQ(opener.opened(), (std::vector<std::string>{"a", "b"}));
}
