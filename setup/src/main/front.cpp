#include "setup/src/main/front.h"

#include "platform/os/temp_files.h"
#include "setup/src/main/package.h"

namespace movark::setup {

int setup_front(const FrontParts& parts) {
  auto classic = [&] {
    // A package that cannot be started leaves nothing else to try. A folder
    // made for this run goes with it: the started package runs from its
    // image, not from its file.
    auto temp = platform::os::PrivateTempDir::take(kPrivateTempPrefix);
    if (temp) (void)open_classic_installer(parts.package, temp->path());
    return 0;
  };
  if (!parts.probe_webview()) return classic();
  auto entry = parts.load_window_part();
  if (!entry) return classic();
  return (*entry)(parts.package.data(), parts.package.size());
}

}  // namespace movark::setup
