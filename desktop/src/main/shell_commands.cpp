/*
 * Bodies of the shell's own commands. Each takes the App or a window from the dispatcher, checks
 * its input against a fixed rule (allowed URL, zoom range, known page id) and then acts on the
 * main window or the opener; none keeps state between calls.
 */
#include "desktop/src/main/shell_commands.h"

#include <cmath>

#include "desktop/config/app_context.h"
#include "desktop/src/main/badge_icons.h"
#include "desktop/src/main/dispatcher.h"
#include "desktop/src/main/guards.h"

namespace movark::shell {

platform::Json shell_open_external(const std::string& url, platform::os::Opener& opener) {
  // An empty result means the link is refused, and the opener is never called.
  auto allowed = allowed_external_url(url);
  if (!allowed) return write_ok_reply(false);
  return write_ok_reply(opener.open(*allowed).ok());
}

void app_set_badge(platform::App& app, uint64_t count) {
  platform::Window* main = app.get_window("main");
  if (!main) return;
  std::optional<platform::Image> image;
  // No badge text for the count, or no icon for that text, leaves image empty, so the overlay is
  // cleared instead of keeping an old badge.
  if (auto text = badge_text(count))
    if (const BadgeIcon* icon = badge_icon(*text)) image = icon->large;
  main->set_overlay_icon(std::move(image));
}

platform::Result<void> app_set_zoom(platform::Window& window, double factor) {
  // isfinite comes first because any comparison with NaN is false, so NaN would otherwise pass the
  // range test.
  if (!std::isfinite(factor) || factor < kMinZoom || factor > kMaxZoom)
    return platform::make_error(kZoomOutOfRange);
  return window.set_zoom(factor);
}

std::string app_version() { return config::kVersion; }

std::string app_platform() { return "windows"; }

void widget_open_main(platform::App& app, const std::string& page_id) {
  if (platform::Window* main = app.get_window("main")) {
    main->show();
    main->unminimize();
    main->set_focus();
  }
  static const char* const kPages[] = {"dashboard", "siparisler", "randevular", "mesajlar"};
  for (const char* page : kPages) {
    // An unknown id still brings the window forward but sends no event.
    if (page_id == page) {
      app.emit_to("main", "widget:navigate", page_id);
      break;
    }
  }
}

}  // namespace movark::shell
