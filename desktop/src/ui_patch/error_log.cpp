/*
 * Appends tagged lines to the diagnostic log in the folder `ui` and cleans page-supplied text
 * before logging; the ui_patch_log commands pass tag and message through sanitize_log_text and
 * then append.
 */
#include "desktop/src/ui_patch/error_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "desktop/src/common/utf8.h"
#include "desktop/src/ui_patch/paths.h"
#include "platform/os/fs.h"

namespace movark::ui_patch {

void append_error_log(std::string_view tag, std::string_view message) {
  auto ui = ui_dir();
  if (!ui) return;
  append_error_log_in(*ui, tag, message);
}

void append_error_log_in(const std::filesystem::path& ui_folder, std::string_view tag,
                         std::string_view message) {
  (void)platform::os::create_dirs(ui_folder);
  const std::filesystem::path file = ui_folder / kErrorLogFile;
  struct stat st;
  // A file already over the cap is deleted, so the open below starts a new one.
  if (::stat(file.c_str(), &st) == 0 && static_cast<std::uintmax_t>(st.st_size) > kErrorLogMaxBytes)
    (void)platform::os::remove_file(file);

  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::string line;
  line.reserve(tag.size() + message.size() + 4);
  line += '[';
  line += tag;
  line += "] ";
  line += message;
  line += '\n';
  // One write per entry so that concurrent writers' lines do not interleave.
  std::string_view rest = line;
  while (!rest.empty()) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    // An interrupted write is retried, a short write continues with the rest, and an error or
    // zero-byte write abandons the entry.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

std::string sanitize_log_text(std::string_view text, std::size_t max_chars) {
  std::string out;
  // At most four bytes per kept character.
  out.reserve(std::min(text.size(), max_chars * 4));
  std::size_t chars = 0;
  while (!text.empty() && chars < max_chars) {
    char32_t c = 0;
    std::size_t width = common::decode_utf8_char(text, c);
    // An undecodable byte becomes U+FFFD and is skipped alone, counting as one character. With
    // max_chars 3, "a\tbcd" gives "a b".
    if (width == 0) {
      out += "\xEF\xBF\xBD";
      width = 1;
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
      out += ' ';
    } else {
      out.append(text.substr(0, width));
    }
    text.remove_prefix(width);
    ++chars;
  }
  return out;
}

platform::Json ui_patch_log(std::string_view context, std::string_view message) {
  // The tag is cut to 40 characters and the message to 500.
  append_error_log(sanitize_log_text(context, kLogTagMaxChars),
                   sanitize_log_text(message, kLogMessageMaxChars));
  return nullptr;
}

platform::Json ui_patch_log_in(const std::filesystem::path& ui_folder, std::string_view context,
                               std::string_view message) {
  append_error_log_in(ui_folder, sanitize_log_text(context, kLogTagMaxChars),
                      sanitize_log_text(message, kLogMessageMaxChars));
  return nullptr;
}

}  // namespace movark::ui_patch
