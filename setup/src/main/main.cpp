// movark_setup: installs the carried desktop program for the current user.
// It reads no arguments.
#include <memory>

#include "platform/gtk/gtk_backend.h"
#include "platform/os/webview_runtime.h"
#include "setup/src/main/carried_package.h"
#include "setup/src/main/setup_main.h"

int main() {
  movark::setup::StartupParts parts;
  parts.probe_webview = platform::os::available_webview_version;
  parts.make_backend = [](const std::filesystem::path& webview_dir) {
    platform::gtk::GtkBackendOptions options;
    options.webview_data_dir = webview_dir;
    return platform::gtk::make_gtk_backend(options);
  };
  parts.package = movark::setup::carried_package();
  parts.errors = std::make_shared<platform::os::StderrSink>();
  return movark::setup::setup_main(parts);
}
