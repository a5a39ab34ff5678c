#include "platform/net/curl_library.h"

#include <dlfcn.h>

#include <memory>

namespace platform::net {

namespace {

template <class Fn>
bool resolve(void* handle, const char* symbol, Fn& out, std::string& missing) {
  out = reinterpret_cast<Fn>(::dlsym(handle, symbol));
  if (!out && missing.empty()) missing = symbol;
  return out != nullptr;
}

}  // namespace

Result<const CurlLibrary*> open_curl_library(const std::string& name) {
  void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    return make_error("the HTTP library " + name + " could not be loaded" +
                      (why ? std::string(": ") + why : std::string()));
  }
  auto lib = std::make_unique<CurlLibrary>();
  std::string missing;
  resolve(handle, "curl_global_init", lib->global_init, missing);
  resolve(handle, "curl_easy_init", lib->easy_init, missing);
  resolve(handle, "curl_easy_cleanup", lib->easy_cleanup, missing);
  resolve(handle, "curl_easy_setopt", lib->easy_setopt, missing);
  resolve(handle, "curl_easy_perform", lib->easy_perform, missing);
  resolve(handle, "curl_easy_getinfo", lib->easy_getinfo, missing);
  resolve(handle, "curl_easy_strerror", lib->easy_strerror, missing);
  resolve(handle, "curl_slist_append", lib->slist_append, missing);
  resolve(handle, "curl_slist_free_all", lib->slist_free_all, missing);
  if (!missing.empty()) {
    ::dlclose(handle);
    return make_error("the HTTP library " + name + " lacks " + missing);
  }
  if (lib->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    // Left open: a failed global set-up may have started curl's own state.
    return make_error("the HTTP library " + name + " could not be set up");
  }
  return lib.release();  // lives as long as the process, as the library does
}

const Result<const CurlLibrary*>& curl_library() {
  static const Result<const CurlLibrary*> library = open_curl_library(kCurlLibraryName);
  return library;
}

}  // namespace platform::net
