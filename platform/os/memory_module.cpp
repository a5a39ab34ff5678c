#include "platform/os/memory_module.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/fs.h"

namespace platform::os {

namespace {

Result<void> write_all(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return make_error(os_error_text(errno));
    if (n == 0) return make_error("failed to write whole buffer");
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

std::string loader_error(const char* fallback) {
  const char* why = ::dlerror();
  return why ? why : fallback;
}

}  // namespace

Result<void*> load_module_symbol_from_memory(std::span<const uint8_t> image,
                                             const std::string& name, const char* symbol) {
  if (image.empty()) return make_error("the module is empty");
  int fd = ::memfd_create(name.c_str(), MFD_CLOEXEC);
  if (fd < 0) return make_error("cannot create a memory file: " + os_error_text(errno));
  auto written = write_all(fd, image);
  if (!written) {
    ::close(fd);
    return make_error("cannot fill the memory file: " + written.error());
  }
  // The loader maps the file by path. The descriptor of a loaded module
  // stays open: the loader knows a module by that path, and a later memory
  // file given the same number would be taken for this module.
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::string why = loader_error("the module cannot be loaded");
    ::close(fd);
    return make_error(why);
  }
  ::dlerror();
  void* address = ::dlsym(module, symbol);
  if (!address) return make_error(loader_error((std::string(symbol) + " not found").c_str()));
  return address;
}

}  // namespace platform::os
