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

constexpr std::size_t kMaxExtensionBytes = 16;  // the dot and up to 15 letters or digits

// Cuts at a UTF-8 character boundary at most `limit` bytes in.
std::string cut_utf8(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// Characters that change how a name reads without being seen: C0 and C1
// controls, direction marks and overrides, zero-width and line separators.
bool is_hidden_character(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x180E ||
         (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

// The UTF-8 text without hidden characters; bytes that are not UTF-8 go too.
std::string visible_characters(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    bool valid = length > 0 && i + length <= text.size();
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are not characters either.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && c >= kSmallest[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    if (!valid) {
      ++i;
      continue;
    }
    if (!is_hidden_character(c)) out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

void trim_end(std::string& name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
}

// The position of the name's extension ("." and ASCII letters or digits), or npos.
std::size_t extension_start(const std::string& name) {
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size() ||
      name.size() - dot > kMaxExtensionBytes)
    return std::string::npos;
  for (std::size_t i = dot + 1; i < name.size(); ++i) {
    const char c = name[i];
    const bool ascii_alnum =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!ascii_alnum) return std::string::npos;
  }
  return dot;
}

// At most kMaxNameBytes, the extension kept: "…long name.png" loses from its stem.
std::string cut_name(const std::string& name) {
  if (name.size() <= kMaxNameBytes) return name;
  const auto dot = extension_start(name);
  if (dot == std::string::npos) return cut_utf8(name, kMaxNameBytes);
  std::string stem = cut_utf8(name.substr(0, dot), kMaxNameBytes - (name.size() - dot));
  trim_end(stem);
  return stem + name.substr(dot);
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
  std::string name = visible_characters(suggested);
  // No hidden files, no "." or "..", no blank ends, also after the cut.
  const auto start = name.find_first_not_of(". ");
  name = start == std::string::npos ? std::string() : name.substr(start);
  trim_end(name);
  name = cut_name(name);
  trim_end(name);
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
