#include "setup/src/main/front.h"

#include "setup/src/main/package.h"

namespace movark::setup {

int setup_front(const FrontParts& parts) {
  auto classic = [&] {
    // A package that cannot be started leaves nothing else to try.
    (void)open_classic_installer(parts.package);
    return 0;
  };
  if (!parts.probe_webview()) return classic();
  auto entry = parts.load_window_part();
  if (!entry) return classic();
  return (*entry)(parts.package.data(), parts.package.size());
}

}  // namespace movark::setup
