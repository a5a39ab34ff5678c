#pragma once
// The built-in page of a window whose page's process ended again soon after
// the last time (see platform/core/page_recovery.h): its address for each
// window, and its answer on the program's own scheme.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/scheme.h"

namespace movark::shell {

// The built-in page's address for a window showing `page_url`, one of the
// program's own window pages (kMainUrl, the widget's page).
std::string crash_page_url(std::string_view page_url);

// The built-in page when `path` is its path for one of the window pages,
// with `policy` like every own document; none for any other path.
std::optional<platform::SchemeResponse> serve_crash_page(std::string_view path,
                                                         const std::optional<std::string>& policy);

}  // namespace movark::shell
