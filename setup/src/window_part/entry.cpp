// The window part's one entry, called by the front once a webview can start.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "platform/gtk/gtk_backend.h"
#include "setup/src/main/setup_main.h"
#include "setup/src/main/window_part.h"

extern "C" __attribute__((visibility("default"))) int movark_setup_window_main(
    const uint8_t* package, std::size_t package_size) {
  // Nothing may unwind into the front.
  try {
    movark::setup::WindowParts parts;
    parts.make_backend = [](const std::optional<std::filesystem::path>& webview_dir) {
      platform::gtk::GtkBackendOptions options;
      options.webview_data_dir = webview_dir;
      options.ephemeral_webview_data = !webview_dir;
      return platform::gtk::make_gtk_backend(options);
    };
    parts.package = {package, package_size};
    parts.errors = std::make_shared<platform::os::StderrSink>();
    return movark::setup::setup_window_main(parts);
  } catch (...) {
    return movark::setup::kExitFatal;
  }
}

static_assert(std::is_same_v<decltype(&movark_setup_window_main), movark::setup::WindowPartEntry>);
