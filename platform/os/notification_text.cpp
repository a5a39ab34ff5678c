/*
 * Escapes a notification body with the shared HTML escaper in text mode.
 */
#include "platform/os/notification_text.h"

#include "platform/encoding/html_escape.h"

namespace platform::os {

std::string notification_body_markup(std::string_view text) {
  return encoding::html_escaped(text, encoding::HtmlPlace::Text);
}

}  // namespace platform::os
