#pragma once
// The tray's images, drawn in code as RGBA: the tray icon, the three status
// dots and the menu glyphs in a light-theme and a dark-theme colour.

#include <optional>
#include <string>

#include "platform/core/types.h"

namespace movark::tray {

enum class Glyph { Dashboard, ShoppingBag, Calendar, SpeechBubble, Grid, Gear, Refresh, Power };

inline constexpr platform::Rgba kLightGlyph{0x1F, 0x29, 0x37, 0xFF};
inline constexpr platform::Rgba kDarkGlyph{0xE5, 0xE7, 0xEB, 0xFF};
inline constexpr platform::Rgba kDotRunning{0x16, 0xA3, 0x4A, 0xFF};
inline constexpr platform::Rgba kDotOffline{0xF5, 0x9E, 0x0B, 0xFF};
inline constexpr platform::Rgba kDotSignedOut{0x9C, 0xA3, 0xAF, 0xFF};

// 32 x 32: the program's mark.
platform::Image tray_icon_image();
// 16 x 16: a filled, anti-aliased circle about 10 pixels across.
platform::Image status_dot_image(platform::Rgba color);
// 16 x 16 on a transparent background.
platform::Image glyph_image(Glyph glyph, platform::Rgba color);

}  // namespace movark::tray
