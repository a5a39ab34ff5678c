#pragma once
// Files on disk for tests: a fresh folder that is removed with everything in
// it, and whole-file reads and writes as bytes.

#include <filesystem>
#include <string>
#include <string_view>

namespace movark::testing {

class TempDir {
 public:
  // A new folder "<prefix>-XXXXXX" under the system's temporary folder.
  explicit TempDir(std::string_view prefix = "movark-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The file's bytes; empty when it cannot be read.
std::string read_text(const std::filesystem::path& file);
// Replaces the file with `bytes`, creating missing parent folders.
void write_text(const std::filesystem::path& file, std::string_view bytes);

}  // namespace movark::testing
