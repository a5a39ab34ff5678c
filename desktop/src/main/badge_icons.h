#pragma once
// The taskbar badge images: a filled, anti-aliased red (#DC2626) circle on a
// transparent background with the count in bold white, drawn in code at 16
// and 32 pixels for the texts "1" to "9" and "9+".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/types.h"

namespace movark::shell {

struct BadgeIcon {
  platform::Image small;  // 16 x 16
  platform::Image large;  // 32 x 32
};

// The text shown for a count: none for 0, "1" to "9", "9+" from 10.
std::optional<std::string> badge_text(uint64_t count);

// The icon for one of the ten texts; null for any other text.
const BadgeIcon* badge_icon(std::string_view text);

// Draws one badge image of size x size pixels (straight, not premultiplied, alpha).
platform::Image draw_badge(std::string_view text, int size);

}  // namespace movark::shell
