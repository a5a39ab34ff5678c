// movark_desktop: the shell's start-up on the GTK backend. The only argument
// read is "--automation", which turns WebDriver automation on; it is never on
// by default.

#include <string_view>

#include "desktop/src/main/run_app.h"
#include "platform/gtk/gtk_backend.h"

int main(int argc, char** argv) {
  platform::gtk::GtkBackendOptions backend_options;
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--automation") backend_options.automation = true;

  movark::shell::RunOptions options;
  options.make_backend = [backend_options] {
    return platform::gtk::make_gtk_backend(backend_options);
  };
  return movark::shell::run_app(options);
}
