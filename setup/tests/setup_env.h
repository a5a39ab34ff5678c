/*
 * Gives each test a fresh mkdtemp folder holding data and tmp, points XDG_DATA_HOME and TMPDIR at
 * them and clears both display variables. SetUp saves each variable before changing it, and
 * TearDown restores the saved values and deletes the folder. The helpers read and write files,
 * poll for a condition, and name the paths the setup uses under these folders.
 */
#pragma once
// A fresh user for each test: its own data folder (XDG_DATA_HOME) and
// temporary directory (TMPDIR), and no display, so that a package started
// interactively gives up at once and says so in its log.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace movark::setup::testing {

namespace fs = std::filesystem;

class SetupEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/setup-test-XXXXXX";
    // mkdtemp replaces the six X's in place with a unique suffix; a failed ASSERT here stops the
    // test before any variable is changed.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    data_ = root_ / "data";
    tmp_ = root_ / "tmp";
    fs::create_directories(data_);
    fs::create_directories(tmp_);
    save("XDG_DATA_HOME");
    save("TMPDIR");
    save("DISPLAY");
    save("WAYLAND_DISPLAY");
    ::setenv("XDG_DATA_HOME", data_.c_str(), 1);
    ::setenv("TMPDIR", tmp_.c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
  }

  void TearDown() override {
    for (auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    std::error_code ec;
    // Owner rights are added back to the root so remove_all can enter it even if a test narrowed
    // them; errors from both calls are ignored.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }

  // A missing or unreadable file gives an empty result, not an error.
  static std::vector<uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }

  // Polls every 10 ms and returns true as soon as done holds; returns false if done is still false
  // once the limit (10 s by default) has passed.
  static bool wait_for(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // The private temporary folder of this user.
  fs::path private_tmp() const { return tmp_ / ("movark-setup-" + std::to_string(::geteuid())); }
  // The private temporary folder, made as the setup makes it when missing.
  fs::path temp_folder() const {
    std::error_code ec;
    fs::create_directory(private_tmp(), ec);
    // Sets exactly 0700, even on a folder that already existed with wider rights.
    fs::permissions(private_tmp(), fs::perms::owner_all, ec);
    return private_tmp();
  }
  fs::path package_log() const { return data_ / "movark-package.log"; }
  fs::path program_folder() const { return data_ / "Movark"; }

  // Package files ("movark-setup-<pid>.exe") left in the private folder.
  std::vector<fs::path> package_files() const {
    std::vector<fs::path> out;
    std::error_code ec;
    // A missing folder ends the loop through ec, giving an empty list; only ".exe" names count.
    for (fs::directory_iterator it(private_tmp(), ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".exe") out.push_back(it->path());
    return out;
  }

  fs::path root_, data_, tmp_;

 private:
  void save(const char* name) {
    const char* value = std::getenv(name);
    // nullopt records that the variable was unset, so TearDown unsets it rather than setting it
    // empty.
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace movark::setup::testing
