#pragma once
// Plain value types shared by the core, the backends and the programs.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

// Ordered: records answer the page with their members in field order.
using Json = nlohmann::ordered_json;

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct PhysicalPosition {
  int x = 0;
  int y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalSize {
  int width = 0;
  int height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct Rect {
  PhysicalPosition position;
  PhysicalSize size;
  bool operator==(const Rect&) const = default;
};

struct Monitor {
  std::string name;
  Rect bounds;     // physical pixels
  Rect work_area;  // bounds less panels and docks
  double scale_factor = 1.0;
  bool primary = false;
};

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

// Decoded image: four 8-bit channels (red, green, blue, alpha), rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  bool operator==(const Image&) const = default;
};

enum class Theme { Light, Dark };

// What a page asked the native side for, decided by a permission handler.
// UserMedia: the page asks for a camera or microphone stream.
enum class PermissionKind { ClipboardRead, Notification, UserMedia, Other };
enum class PermissionDecision { Default, Allow, Deny };

}  // namespace platform
