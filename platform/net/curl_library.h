#pragma once
// libcurl, opened on first use rather than linked: linking it puts libcurl
// and a dozen libraries behind it (LDAP, GnuTLS, SSH, RTMP, SASL…) on the
// dynamic loader's path at every start, for the few requests the updater and
// the session refresh make later. Only the types and constants of curl.h are
// used at compile time; every function is resolved here.

#include <curl/curl.h>

#include <string>

#include "platform/core/result.h"

namespace platform::net {

struct CurlLibrary {
  CURLcode (*global_init)(long flags) = nullptr;
  CURL* (*easy_init)() = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_perform)(CURL*) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
  void (*slist_free_all)(curl_slist*) = nullptr;
};

// The name the system's libcurl is opened by.
inline constexpr const char* kCurlLibraryName = "libcurl.so.4";

// Opens `name` and resolves every function above, then runs curl's global
// set-up once. The handle is never closed: curl keeps global state. The error
// names the library and what failed.
Result<const CurlLibrary*> open_curl_library(const std::string& name);

// The system's libcurl, opened on the first call (thread-safe); the same
// answer, library or error, on every later call.
const Result<const CurlLibrary*>& curl_library();

}  // namespace platform::net
