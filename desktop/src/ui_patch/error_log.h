#pragma once
// The diagnostic log: `last-error.log` in the folder `ui`, one line per event,
// "[" + tag + "] " + message + "\n". Writing never fails the caller; every
// fault is swallowed. Before each append a file larger than 65,536 bytes is
// deleted, so the log stays small without ever being rewritten in place.
// Safe from any thread: each entry is one open, one write, one close.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/types.h"

namespace movark::ui_patch {

inline constexpr std::string_view kErrorLogFile = "last-error.log";
inline constexpr std::uintmax_t kErrorLogMaxBytes = 65536;
inline constexpr std::size_t kLogTagMaxChars = 40;
inline constexpr std::size_t kLogMessageMaxChars = 500;

// Appends one entry to the log in the folder `ui` (resolved with ui_dir).
// Tag and message are written unchanged: the program's own texts are not cleaned.
void append_error_log(std::string_view tag, std::string_view message);
// The same in a given folder `ui` (created with its parents when missing).
void append_error_log_in(const std::filesystem::path& ui_folder, std::string_view tag,
                         std::string_view message);

// Makes a text from the page safe for one log line: U+0000–U+001F,
// U+007F–U+009F, U+2028 and U+2029 become a blank, and at most `max_chars`
// characters (not bytes) are kept. Bytes that are not UTF-8 become U+FFFD.
std::string sanitize_log_text(std::string_view text, std::size_t max_chars);

// Body of the command `ui_patch_log` (main window only, synchronous): logs the
// page's entry with its tag and message cleaned. Answers JSON null.
platform::Json ui_patch_log(std::string_view context, std::string_view message);
platform::Json ui_patch_log_in(const std::filesystem::path& ui_folder, std::string_view context,
                               std::string_view message);

}  // namespace movark::ui_patch
