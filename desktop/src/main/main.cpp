// movark_desktop: the GTK backend under the shell's start-up.

#include "desktop/src/main/run_app.h"
#include "platform/gtk/backend.h"

int main() {
  movark::shell::RunOptions options;
  options.make_backend = [] { return platform::gtk::make_backend({}); };
  return movark::shell::run_app(options);
}
