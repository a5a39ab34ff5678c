/*
 * Keeps registry keys as JSON files: key_file maps a backslash-separated key path to a values.json
 * under registry_root, and read_key loads and checks that file. set_values merges into it and
 * rewrites it whole with write_atomic. get_string_value applies the UTF-16 buffer rule through
 * utf16_length.
 */
#include "platform/os/registry.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "platform/os/fs.h"
#include "platform/os/known_folders.h"

namespace platform::os {

namespace fs = std::filesystem;

namespace {

// Caps the bytes read from one key file at 1 MiB.
constexpr std::size_t kKeyFileLimit = 1 << 20;

Result<fs::path> key_file(const std::string& sub_key) {
  auto root = registry_root();
  if (!root) return make_error(root.error());
  fs::path dir = *root;
  std::size_t pos = 0;
  while (true) {
    // Each part between backslashes becomes one folder, so "Software\App" maps to
    // <root>/Software/App/values.json; an empty sub_key or a trailing backslash gives an empty
    // part and is refused.
    std::size_t bar = sub_key.find('\\', pos);
    std::string part =
        sub_key.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos);
    if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos ||
        part.find('\0') != std::string::npos)
      return make_error("invalid registry key: " + sub_key);
    dir /= part;
    if (bar == std::string::npos) break;
    pos = bar + 1;
  }
  return dir / "values.json";
}

// Missing file: an error whose text names the missing key.
Result<nlohmann::json> read_key(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return make_error(os_error_text(ENOENT));
  auto text = read_file_limited(file, kKeyFileLimit);
  if (!text) return make_error(text.error());
  // Parsing without exceptions yields a discarded value on bad JSON, which then fails the object
  // check.
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (!doc.is_object()) return make_error("registry key file is damaged: " + file.string());
  return doc;
}

}  // namespace

Result<fs::path> registry_root() {
  auto data = roaming_app_data();
  if (!data) return make_error(data.error());
  return *data / "registry" / "HKEY_CURRENT_USER";
}

std::size_t utf16_length(const std::string& s) {
  std::size_t units = 0;
  std::size_t i = 0;
  auto cont = [&](std::size_t at) {
    return at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80;
  };
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Below 0x80 the sequence is one byte, 110xxxxx two, 1110xxxx three and 11110xxx four; any
    // other lead byte, a stray continuation byte included, gets 0.
    std::size_t len = c < 0x80         ? 1
                      : (c >> 5) == 6  ? 2
                      : (c >> 4) == 14 ? 3
                      : (c >> 3) == 30 ? 4
                                       : 0;
    bool whole = len > 0;
    for (std::size_t k = 1; whole && k < len; ++k) whole = cont(i + k);
    // One unit is counted and one byte consumed, so the next byte is read afresh as a lead.
    if (!whole) {
      ++units;  // U+FFFD
      ++i;
      continue;
    }
    // "é" (C3 A9) counts 1; a four-byte sequence such as "😀" (F0 9F 98 80) needs a surrogate pair
    // and counts 2.
    units += len == 4 ? 2 : 1;
    i += len;
  }
  return units;
}

Result<std::string> get_string_value(const std::string& sub_key, const std::string& name,
                                     std::size_t buffer_bytes) {
  auto file = key_file(sub_key);
  if (!file) return make_error(file.error());
  auto doc = read_key(*file);
  if (!doc) return make_error(doc.error());
  auto it = doc->find(name);
  if (it == doc->end() || !it->is_object()) return make_error(os_error_text(ENOENT));
  auto type = it->find("type");
  auto data = it->find("data");
  if (type == it->end() || data == it->end() || !type->is_string() || !data->is_string())
    return make_error("registry value is damaged: " + name);
  if (type->get<std::string>() != kRegSz) return make_error("unsupported registry value type");
  std::string text = data->get<std::string>();
  // "abc" needs (3+1)*2 = 8 bytes, so a buffer of 8 passes and 7 fails.
  if ((utf16_length(text) + 1) * 2 > buffer_bytes) return make_error(os_error_text(EOVERFLOW));
  return text;
}

Result<void> set_values(const std::string& sub_key, const std::map<std::string, RegValue>& values) {
  auto file = key_file(sub_key);
  if (!file) return make_error(file.error());
  nlohmann::json doc = nlohmann::json::object();
  // A missing key starts as an empty object; values in the map replace same-named ones.
  if (auto existing = read_key(*file)) doc = std::move(*existing);
  for (const auto& [name, value] : values) doc[name] = {{"type", value.type}, {"data", value.data}};
  if (auto made = create_dirs(file->parent_path(), 0700); !made) return made;
  AtomicWriteOptions options;
  options.mode = 0600;
  // The replace handler writes invalid UTF-8 as U+FFFD instead of throwing.
  return write_atomic(
      *file, doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", options);
}

Result<void> delete_key(const std::string& sub_key) {
  auto file = key_file(sub_key);
  if (!file) return make_error(file.error());
  if (auto removed = remove_file(*file); !removed) return removed;
  std::error_code ec;
  // A folder still holding subkeys or other files is not removed, and that error is ignored.
  fs::remove(file->parent_path(), ec);  // only when empty
  return {};
}

}  // namespace platform::os
