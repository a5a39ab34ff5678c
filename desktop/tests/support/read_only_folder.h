#pragma once
// A real folder nobody may write to while the guard lives, also when the
// tests run as root: the mode goes to r-x and the calling thread gives up
// the capabilities that let root write anyway. Capabilities belong to a
// thread on Linux, so only the test's own thread is affected; the code under
// test must run on it.

#include <filesystem>

namespace movark::testing {

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::filesystem::path folder);
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

 private:
  std::filesystem::path folder_;
  std::filesystem::perms mode_;
  unsigned dropped_ = 0;  // effective capability bits given up, to take back
};

}  // namespace movark::testing
