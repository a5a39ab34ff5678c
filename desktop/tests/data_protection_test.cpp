#include "platform/os/data_protection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/testing/temp_files.h"

namespace fs = std::filesystem;
using movark::testing::TempDir;
using platform::os::DataProtection;
using platform::os::UnsealStatus;

namespace {

constexpr std::string_view kEntropy = "com.movark.desktop/test/v1";

class DataProtectionTest : public ::testing::Test {
 protected:
  TempDir tmp{"movark-dp"};
  DataProtection dp{tmp.path() / "keys"};
};

TEST_F(DataProtectionTest, round_trips_and_creates_an_owner_only_key_on_first_seal) {
  for (std::string plain : {std::string(), std::string("secret token"), std::string(70000, 'x')}) {
    auto sealed = dp.protect(plain, kEntropy);
    ASSERT_TRUE(sealed) << sealed.error();
    EXPECT_EQ(sealed->size(), plain.size() + DataProtection::kOverhead);
    auto opened = dp.unprotect(*sealed, kEntropy);
    ASSERT_TRUE(opened.ok()) << opened.error;
    EXPECT_EQ(opened.plain, plain);
  }
  struct stat st;
  ASSERT_EQ(::stat(dp.key_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
}

TEST_F(DataProtectionTest, seals_to_new_bytes_each_time_and_never_holds_the_plain_text) {
  const std::string plain = "refresh-token-in-clear-0123456789";
  auto a = dp.protect(plain, kEntropy);
  auto b = dp.protect(plain, kEntropy);
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(a->find("refresh-token"), std::string::npos);
}

TEST_F(DataProtectionTest, fails_to_unseal_with_other_entropy_another_key_or_any_flipped_byte) {
  auto sealed = dp.protect("payload", kEntropy);
  ASSERT_TRUE(sealed);

  EXPECT_EQ(dp.unprotect(*sealed, "com.movark.desktop/test/v2").status, UnsealStatus::Invalid);
  EXPECT_EQ(dp.unprotect(*sealed, "").status, UnsealStatus::Invalid);

  TempDir other_user{"movark-dp"};
  DataProtection other(other_user.path());
  ASSERT_TRUE(other.protect("x", kEntropy));  // gives the other user a key of their own
  EXPECT_EQ(other.unprotect(*sealed, kEntropy).status, UnsealStatus::Invalid);

  for (std::size_t i = 0; i < sealed->size(); ++i) {
    std::string damaged = *sealed;
    damaged[i] = static_cast<char>(damaged[i] ^ 0x01);
    EXPECT_EQ(dp.unprotect(damaged, kEntropy).status, UnsealStatus::Invalid) << "byte " << i;
  }
  EXPECT_EQ(dp.unprotect(sealed->substr(0, sealed->size() - 1), kEntropy).status,
            UnsealStatus::Invalid);
  EXPECT_EQ(dp.unprotect("", kEntropy).status, UnsealStatus::Invalid);
}

TEST_F(DataProtectionTest, missing_key_fails_to_unseal_and_is_not_created_by_unsealing) {
  auto sealed = dp.protect("payload", kEntropy);
  ASSERT_TRUE(sealed);
  fs::remove(dp.key_path());
  EXPECT_EQ(dp.unprotect(*sealed, kEntropy).status, UnsealStatus::Invalid);
  EXPECT_FALSE(fs::exists(dp.key_path()));
}

TEST_F(DataProtectionTest, key_file_that_cannot_be_read_is_told_apart_and_never_replaced) {
  auto sealed = dp.protect("payload", kEntropy);
  ASSERT_TRUE(sealed);
  // A link in place of the key is never followed, even to a good key.
  fs::rename(dp.key_path(), tmp.path() / "moved.key");
  fs::create_symlink(tmp.path() / "moved.key", dp.key_path());
  auto opened = dp.unprotect(*sealed, kEntropy);
  EXPECT_EQ(opened.status, UnsealStatus::KeyUnavailable) << opened.error;
  EXPECT_FALSE(dp.protect("again", kEntropy));
  EXPECT_TRUE(fs::is_symlink(dp.key_path()));

  // So is a key file of the wrong size.
  fs::remove(dp.key_path());
  std::ofstream(dp.key_path()) << "short";
  EXPECT_EQ(dp.unprotect(*sealed, kEntropy).status, UnsealStatus::KeyUnavailable);
}

TEST_F(DataProtectionTest, first_seals_racing_from_two_threads_share_one_key) {
  std::string a, b;
  std::thread t1([&] { a = dp.protect("one", kEntropy).value(); });
  std::thread t2([&] { b = dp.protect("two", kEntropy).value(); });
  t1.join();
  t2.join();
  EXPECT_TRUE(dp.unprotect(a, kEntropy).ok());
  EXPECT_TRUE(dp.unprotect(b, kEntropy).ok());
  std::size_t leftovers = 0;
  for (const auto& e : fs::directory_iterator(dp.key_dir())) leftovers += e.path() != dp.key_path();
  EXPECT_EQ(leftovers, 0u);
}

}  // namespace
