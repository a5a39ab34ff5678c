// movark_desktop: the shell's start-up on the GTK backend. The only argument
// read is "--automation", which turns WebDriver automation on; it is never on
// by default.

#include <filesystem>
#include <string_view>

#include "build_options.h"

#include "desktop/src/main/run_app.h"
#include "platform/core/trace.h"
#include "platform/gtk/gtk_backend.h"

int main(int argc, char** argv) {
  platform::trace::mark("main");
  platform::gtk::GtkBackendOptions backend_options;
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--automation") backend_options.automation = true;
  // A test build trusts the fake service's certificate, made beside its CA.
  if (build_options::kTestBuild && build_options::kTestCaFile[0] != '\0')
    backend_options.localhost_tls_certificate =
        std::filesystem::path(build_options::kTestCaFile).parent_path() / "server.pem";

  movark::shell::RunOptions options;
  options.make_backend = [backend_options] {
    return platform::gtk::make_gtk_backend(backend_options);
  };
  return movark::shell::run_app(options);
}
