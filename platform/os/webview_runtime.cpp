/*
 * Decides whether a WebKitGTK 4.1 webview can start here. It loads the library, builds the version
 * from three exported functions, and then requires a display that answers: first the Wayland
 * socket, else the X server named by $DISPLAY. A display counts as reachable when a Unix socket
 * connection to it succeeds; the connection is closed at once.
 */
#include "platform/os/webview_runtime.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/os/fs.h"

namespace platform::os {

namespace {

// Connects to a Unix socket; `abstract` puts the name in the abstract namespace.
bool can_connect(const std::string& name, bool abstract) {
  // Zeroing the address leaves sun_path[0] as NUL, which is what marks the name as abstract when
  // offset is 1.
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::size_t offset = abstract ? 1 : 0;
  if (name.size() + offset >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path + offset, name.data(), name.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The length counts a trailing NUL only for a path on disk. For "/tmp/.X11-unix/X0" (17 bytes)
  // both forms add up to offsetof + 18: the leading NUL when abstract, the trailing one on disk.
  socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size() +
                                         (abstract ? 0 : 1));
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
  ::close(fd);
  return ok;
}

Result<void> display_reachable() {
  if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) {
    std::string socket = wayland;
    // A relative name is joined to $XDG_RUNTIME_DIR; when that is unset the name stays relative
    // and Wayland is skipped.
    if (socket[0] != '/') {
      const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      if (runtime && *runtime) socket = std::string(runtime) + "/" + socket;
    }
    if (socket[0] == '/' && can_connect(socket, false)) return {};
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return make_error("no display");
  std::string text = display;
  // rfind keeps an address with colons in it whole as the host: only the text after the last colon
  // is the display number.
  std::size_t colon = text.rfind(':');
  if (colon == std::string::npos) return make_error("invalid display: " + text);
  std::string host = text.substr(0, colon);
  // A remote host such as "otherhost:0" is accepted without a connection; "unix:0" and ":0" go on
  // to the local socket.
  if (!host.empty() && host != "unix") return {};
  std::string number = text.substr(colon + 1);
  // The screen suffix is dropped, so ":1.0" gives display number "1".
  number = number.substr(0, number.find('.'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
    return make_error("invalid display: " + text);
  std::string socket = "/tmp/.X11-unix/X" + number;
  // The abstract socket is tried before the file of the same name.
  if (can_connect(socket, true) || can_connect(socket, false)) return {};
  return make_error("display " + text + " is not reachable");
}

}  // namespace

Result<std::string> available_webview_version() {
  void* lib = ::dlopen("libwebkit2gtk-4.1.so.0", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) {
    const char* why = ::dlerror();
    return make_error(why ? why : "WebKitGTK is not installed");
  }
  using VersionPart = unsigned (*)();
  auto major = reinterpret_cast<VersionPart>(::dlsym(lib, "webkit_get_major_version"));
  auto minor = reinterpret_cast<VersionPart>(::dlsym(lib, "webkit_get_minor_version"));
  auto micro = reinterpret_cast<VersionPart>(::dlsym(lib, "webkit_get_micro_version"));
  std::string version;
  // The version stays empty, and so becomes an error, unless all three symbols resolve.
  if (major && minor && micro)
    version =
        std::to_string(major()) + "." + std::to_string(minor()) + "." + std::to_string(micro());
  // Unloading a GTK library again is not safe; it stays, as the program links it anyway.
  if (version.empty()) return make_error("WebKitGTK does not report its version");
  // The display is checked only once the version is known, so a missing library is reported ahead
  // of a missing display.
  if (auto display = display_reachable(); !display) return make_error(display.error());
  return version;
}

}  // namespace platform::os
