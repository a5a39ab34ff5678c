#pragma once
// The built-in page a window shows when the engine's process behind its page
// has ended twice within a short time: a plain text and a link that loads the
// window's page again. It has no script, so the page policy every own
// document carries holds for it as well.

#include <string>
#include <string_view>

namespace movark::config {

inline constexpr std::string_view kCrashPageTitle = "Sayfa kapandı";
inline constexpr std::string_view kCrashPageText =
    "Sayfa kısa süre içinde iki kez beklenmedik biçimde kapandı. Yeniden yükleyerek devam "
    "edebilirsiniz.";
inline constexpr std::string_view kCrashPageReload = "Yeniden yükle";

// The page's HTML; its link loads `page_path` ("/index.html"), a path of the
// program's own pages.
std::string crash_page_html(std::string_view page_path);

}  // namespace movark::config
