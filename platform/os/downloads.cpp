#include "platform/os/downloads.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/os/fs.h"

namespace platform::os {

namespace {

constexpr int kMaxNumber = 9999;
constexpr std::size_t kMaxNameBytes = 200;  // leaves room for " (9999)" under NAME_MAX

std::filesystem::path home_folder() {
  const char* home = std::getenv("HOME");
  return home && home[0] == '/' ? std::filesystem::path(home) : std::filesystem::path();
}

// The folder named on the XDG_DOWNLOAD_DIR line of user-dirs.dirs, if any.
std::filesystem::path from_user_dirs(const std::filesystem::path& home) {
  std::filesystem::path config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    config = xdg;
  } else if (!home.empty()) {
    config = home / ".config";
  } else {
    return {};
  }
  std::ifstream in(config / "user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DOWNLOAD_DIR=\"";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME/", 0) == 0 && !home.empty()) return home / value.substr(6);
    if (!value.empty() && value[0] == '/') return value;
  }
  return {};
}

// Cuts at a UTF-8 character boundary at most `limit` bytes in.
std::string cut_utf8(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

Result<std::filesystem::path> download_folder() {
  if (const char* env = std::getenv("XDG_DOWNLOAD_DIR"); env && env[0] == '/')
    return std::filesystem::path(env);
  const auto home = home_folder();
  if (auto named = from_user_dirs(home); !named.empty()) return named;
  if (home.empty()) return make_error("no download folder for the current user");
  return home / "Downloads";
}

std::string download_file_name(std::string_view suggested) {
  // Only the last segment of anything that looks like a path.
  const auto slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string name;
  for (char c : suggested) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) continue;
    name += c;
  }
  // No hidden files, no "." or "..", no blank ends.
  const auto start = name.find_first_not_of(". ");
  name = start == std::string::npos ? std::string() : name.substr(start);
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  name = cut_utf8(name, kMaxNameBytes);
  return name.empty() ? "download" : name;
}

std::string numbered_file_name(const std::string& name, int n) {
  // "archive.tar.gz" numbers as "archive.tar (1).gz": the last extension only.
  const auto dot = name.find_last_of('.');
  const std::string number = " (" + std::to_string(n) + ")";
  if (dot == std::string::npos || dot == 0) return name + number;
  return name.substr(0, dot) + number + name.substr(dot);
}

Result<std::filesystem::path> reserve_download_file(const std::filesystem::path& folder,
                                                    std::string_view suggested) {
  if (auto made = create_dirs(folder); !made) return make_error(made.error());
  const std::string name = download_file_name(suggested);
  for (int n = 0; n <= kMaxNumber; ++n) {
    const auto path = folder / (n == 0 ? name : numbered_file_name(name, n));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST)
      return make_error("cannot create " + path.string() + ": " + std::strerror(errno));
  }
  return make_error("no free name for " + name + " in " + folder.string());
}

}  // namespace platform::os
