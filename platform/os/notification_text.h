#pragma once
// Texts for the session's notification service (org.freedesktop.Notifications).
// The protocol reads the summary as plain text and the body as a small markup
// language where the service supports it: a body is escaped so that it shows
// exactly as written ("<b>" stays "<b>", "Tom & Jerry" stays whole).

#include <string>
#include <string_view>

namespace platform::os {

// `text` with "&", "<" and ">" written as entities; everything else as it is.
std::string notification_body_markup(std::string_view text);

}  // namespace platform::os
