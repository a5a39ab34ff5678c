#pragma once
// The window's built-in pages, shown when the engine's process behind the
// setup page ended: while an install runs (and then its end), or when the
// page ended twice within a short time. They have no script, so they work
// with no page process to answer for them, and carry the setup's own texts
// in its three languages.

#include <string>
#include <string_view>

namespace movark::setup {

// The built-in pages' paths on the program's own scheme.
inline constexpr char kInstallStoppedPath[] = "/__stopped/install.html";
inline constexpr char kCrashedPath[] = "/__stopped/crashed.html";
inline constexpr char kStoppedStylePath[] = "/__stopped/page.css";

// What a built-in page says.
enum class StoppedPageKind { Installing, Installed, InstallFailed, Crashed };

// "tr", "en" or "az"; any other tag reads as "en".
std::string_view setup_language(std::string_view tag);

// The page's HTML in `lang`. `error`: the install's failure text, shown as
// the page shows it (InstallFailed only).
std::string stopped_page_html(StoppedPageKind kind, std::string_view lang,
                              std::string_view error = {});

// The built-in pages' style sheet.
std::string_view stopped_page_css();

}  // namespace movark::setup
