#pragma once
// The windows show only the program's own pages. A navigation or new window
// elsewhere is refused; telephone links and https links to the service's
// own hosts are handed to the system opener instead.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/opener.h"

namespace movark::shell {

// True for zozavaza://localhost and http(s)://zozavaza.localhost, any port.
bool is_internal_url(std::string_view text);

// The normalised URL when it may be handed to the system opener: a tel: URL
// whose path holds only digits, blanks and "()+-", or an https URL without
// user name or password to one of allowed_link_hosts(). Nothing otherwise.
std::optional<std::string> allowed_external_url(std::string_view text);

// The https hosts outside links may go to: the click-to-chat host, the site
// host with "www." and the site host (build options).
const std::array<std::string, 3>& allowed_link_hosts();

// Navigation guard (UI thread): allows about:blank and internal URLs; refuses
// the rest, handing an allowed outside link to the opener first.
bool on_navigation_request(const std::string& url, platform::os::Opener& opener);

// New-window handler (UI thread): hands an allowed outside link to the opener
// and refuses the window in every case, internal URLs included.
bool on_new_window_request(const std::string& url, platform::os::Opener& opener);

// Download handler (UI thread): a blob: or data: address that a frame of a
// page served by the program itself (zozavaza://localhost) saves through a
// download link; a blob: address only when it was made by such a page too.
// Everything else stays with the navigation guard.
bool on_download_request(const std::string& url, const std::string& frame_url);

}  // namespace movark::shell
