/*
 * Runs the carried package silently and checks the result against the per-user uninstall entry in
 * the registry. The package is written to a file and started with /S. Its file is then removed and
 * its exit awaited, and DisplayVersion and the program path are read back and compared.
 * read_uninstall_value strips the quotes around registry texts, and installed_app_path joins two
 * of them. debug_text and exit_code_text build the texts of the failures.
 */
#include "setup/src/main/install.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/os/fs.h"
#include "platform/os/registry.h"
#include "setup/src/main/package.h"

namespace movark::setup {

namespace fs = std::filesystem;
using platform::make_error;
using platform::Result;

namespace {

// RegGetValueW's buffer: 2,048 UTF-16 units.
constexpr std::size_t kValueBufferBytes = 4096;

// Decodes one UTF-8 sequence at `i` and advances; `bad` when the byte at `i`
// starts no whole sequence (it is then taken alone).
char32_t next_code_point(const std::string& s, std::size_t& i, bool& bad) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The length comes from the lead byte: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3 and 11110xxx 4.
  // A continuation byte or 0xF8 and above gives 0, which is bad. For example, 0xC3 >> 5 is 6, so 2
  // bytes.
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  // A sequence cut off by the end of the string is bad as well.
  bad = len == 0 || i + len > s.size();
  char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  // Each continuation byte adds six bits; for C3 A9, (0x03 << 6) | 0x29 gives 0xE9.
  for (int k = 1; !bad && k < len; ++k) {
    unsigned char n = static_cast<unsigned char>(s[i + k]);
    bad = (n & 0xC0) != 0x80;
    cp = (cp << 6) | (n & 0x3F);
  }
  // A bad sequence consumes only its first byte, so the bytes after it are decoded afresh and each
  // bad byte yields one U+FFFD.
  i += bad ? 1 : len;
  return bad ? 0xFFFD : cp;
}

bool is_printable(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F) return false;
  if (cp >= 0x80 && cp < 0xA0) return false;  // C1 controls
  return true;
}

}  // namespace

std::optional<std::string> read_uninstall_value(const std::string& name) {
  auto value = platform::os::get_string_value(kUninstallKey, name, kValueBufferBytes);
  if (!value) return std::nullopt;
  std::string text = std::move(*value);
  std::size_t begin = 0;
  while (begin < text.size() && text[begin] == '"') ++begin;
  std::size_t end = text.size();
  while (end > begin && text[end - 1] == '"') --end;
  return text.substr(begin, end - begin);
}

std::optional<fs::path> installed_app_path() {
  auto folder = read_uninstall_value("InstallLocation");
  if (!folder) return std::nullopt;
  auto binary = read_uninstall_value("MainBinaryName");
  if (!binary) return std::nullopt;
  std::string joined = *folder;
  // A slash is added only when missing, so "/opt/a" and "/opt/a/" both join with "b" to
  // "/opt/a/b".
  if (!joined.empty() && joined.back() != '/') joined += '/';
  // An empty folder leaves the bare name, found from the working directory.
  if (folder->empty()) joined.clear();
  return fs::path(joined + *binary);
}

std::string debug_text(const std::optional<std::string>& value) {
  if (!value) return "None";
  std::string out = "Some(\"";
  std::size_t i = 0;
  while (i < value->size()) {
    std::size_t start = i;
    bool bad = false;
    char32_t cp = next_code_point(*value, i, bad);
    if (bad) {
      out += "\uFFFD";  // as a text converted with replacement shows it
    } else if (cp == '"') {
      out += "\\\"";
    } else if (cp == '\\') {
      out += "\\\\";
    } else if (cp == '\t') {
      out += "\\t";
    } else if (cp == '\r') {
      out += "\\r";
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp == 0) {
      out += "\\0";
    } else if (is_printable(cp)) {
      // Printable code points are copied as their original bytes, not re-encoded.
      out.append(*value, start, i - start);
    } else {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(cp));
      out += buf;
    }
  }
  return out + "\")";
}

std::string exit_code_text(uint32_t code) {
  // For example, 0x80000000 reads "exit code: 0x80000000", while 255 reads "exit code: 255".
  if (code & 0x80000000u) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%x", code);
    return std::string("exit code: ") + buf;
  }
  return "exit code: " + std::to_string(code);
}

Result<void> run_silent_install(std::span<const uint8_t> package, const fs::path& folder,
                                const platform::os::WaitCancel* cancel) {
  // This is the same write as the classic path: a per-process file in the private folder.
  auto path = write_embedded_installer(package, folder);
  if (!path) return make_error(path.error());

  auto process = platform::os::start_process(*path, {"/S"});
  // Started or not, the file has served: the running package keeps its image.
  (void)platform::os::remove_file(*path);
  if (!process) return make_error("cannot start setup: " + process.error());
  // A failed or cancelled wait carries the same "cannot start setup" prefix as a failed start.
  auto code = process->wait(cancel);
  if (!code) return make_error("cannot start setup: " + code.error());
  // Any nonzero exit fails before the registry is read.
  if (*code != 0) return make_error("setup exited with an error (" + exit_code_text(*code) + ")");

  auto version = read_uninstall_value("DisplayVersion");
  // Both a missing value and a different one fail; the text shows None or the quoted value found.
  if (!version || *version != kExpectedAppVersion)
    return make_error("registered version is " + debug_text(version) + ", expected " +
                      kExpectedAppVersion);
  auto app = installed_app_path();
  struct stat st {};
  // A folder of that name is no program.
  if (!app || ::stat(app->c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return make_error("installed app not found");
  return {};
}

}  // namespace movark::setup
