#pragma once
// Notification-area icon with a native menu. Model types are plain data; a
// backend shows them. Every method runs on the UI thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/core/types.h"

namespace platform {

struct MenuItem {
  std::string id;  // empty for a separator
  std::string text;
  bool enabled = true;
  std::optional<Image> icon;
  bool separator = false;
};

struct TraySpec {
  std::string id;
  std::string tooltip;
  Image icon;
  std::vector<MenuItem> menu;
  bool menu_on_left_click = false;
};

enum class TrayEventKind { LeftClick, DoubleClick };

struct TrayHandlers {
  std::function<void(const std::string& item_id)> on_menu_item;
  std::function<void(TrayEventKind)> on_tray_event;
};

class NativeTray {
 public:
  virtual ~NativeTray() = default;
  virtual Result<void> set_item_text(const std::string& id, const std::string& text) = 0;
  virtual Result<void> set_item_icon(const std::string& id, std::optional<Image> icon) = 0;
  virtual Result<void> set_item_enabled(const std::string& id, bool enabled) = 0;
  virtual Result<void> set_tooltip(const std::string& tooltip) = 0;
  virtual Result<void> set_icon(const Image& icon) = 0;
  // Whether a notification-area host shows the icon now. Without one the
  // user cannot reach the program through it.
  virtual bool is_embedded() const = 0;
};

}  // namespace platform
