// movark_setup: installs the carried desktop program for the current user.
// It reads no arguments. This front links no toolkit: the window road is in
// the carried window part, loaded only once a webview can start.
#include "platform/os/webview_runtime.h"
#include "setup/src/main/carried_package.h"
#include "setup/src/main/front.h"

int main() {
  movark::setup::FrontParts parts;
  parts.probe_webview = platform::os::available_webview_version;
  parts.load_window_part = movark::setup::load_carried_window_part;
  parts.package = movark::setup::carried_package();
  return movark::setup::setup_front(parts);
}
