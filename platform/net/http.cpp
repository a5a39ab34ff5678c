#include "platform/net/http.h"

#include <algorithm>

#include "platform/net/curl_library.h"

namespace platform::net {

namespace {

struct Transfer {
  const CurlLibrary* lib = nullptr;
  const HttpRequest* request = nullptr;
  CURL* curl = nullptr;
  std::string body;
  std::optional<std::uint64_t> announced;
  bool too_large = false;
  bool stopped = false;
};

long response_code(const Transfer& t) {
  long code = 0;
  t.lib->easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // The blank line ends a header block. An interim 1xx block is followed by
  // another, and so is a redirect that is followed.
  if (n == 2 && data[0] == '\r' && data[1] == '\n') {
    const long code = response_code(*t);
    const bool redirect = code >= 300 && code < 400 && t->request->follow_redirects;
    if (code >= 200 && !redirect) {
      curl_off_t length = -1;
      t->lib->easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      t->announced.reset();
      if (length >= 0) t->announced = static_cast<std::uint64_t>(length);
      if (t->announced && *t->announced > t->request->body_limit) {
        t->too_large = true;
        return 0;  // refused before a body byte is read
      }
      if (t->announced) t->body.reserve(static_cast<std::size_t>(*t->announced));
    }
  }
  return n;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->body.size() + n > t->request->body_limit) {
    t->too_large = true;
    return 0;  // stop at the first byte past the limit
  }
  t->body.append(data, n);
  const long code = response_code(*t);
  if (t->request->on_chunk && code >= 200 && code < 300 && n > 0)
    t->request->on_chunk(n, t->announced);
  return n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->request->stop && t->request->stop()) {
    t->stopped = true;
    return 1;  // ends the transfer with CURLE_ABORTED_BY_CALLBACK
  }
  return 0;
}

struct Lists {
  const CurlLibrary* lib;
  curl_slist* headers = nullptr;
  curl_slist* connect_to = nullptr;
  ~Lists() {
    lib->slist_free_all(headers);
    lib->slist_free_all(connect_to);
  }
};

bool append_all(const CurlLibrary& lib, curl_slist*& list, const std::vector<std::string>& items) {
  for (const auto& item : items) {
    curl_slist* next = lib.slist_append(list, item.c_str());
    if (!next) return false;
    list = next;
  }
  return true;
}

HttpResult failed(HttpFailure failure, std::string error) {
  HttpResult out;
  out.failure = failure;
  out.error = std::move(error);
  return out;
}

}  // namespace

HttpResult http_request(const HttpRequest& request) {
  return http_request(request, curl_library());
}

HttpResult http_request(const HttpRequest& request, const Result<const CurlLibrary*>& curl) {
  if (request.stop && request.stop()) return failed(HttpFailure::Stopped, "transfer stopped");
  if (!curl) return failed(HttpFailure::Setup, curl.error());
  const CurlLibrary& lib = **curl;
  Transfer t;
  t.lib = &lib;
  t.request = &request;
  t.curl = lib.easy_init();
  if (!t.curl) return failed(HttpFailure::Setup, "could not create an HTTP client");
  struct Cleanup {
    const CurlLibrary& lib;
    CURL* curl;
    ~Cleanup() { lib.easy_cleanup(curl); }
  } cleanup{lib, t.curl};

  Lists lists{&lib};
  bool built = append_all(lib, lists.headers, request.headers) &&
               append_all(lib, lists.connect_to, request.connect_to);
  auto set = [&](CURLcode rc) { built = built && rc == CURLE_OK; };
  set(lib.easy_setopt(t.curl, CURLOPT_URL, request.url.c_str()));
  set(lib.easy_setopt(t.curl, CURLOPT_PROTOCOLS_STR, "https"));
  set(lib.easy_setopt(t.curl, CURLOPT_NOSIGNAL, 1L));
  if (request.follow_redirects) {
    set(lib.easy_setopt(t.curl, CURLOPT_FOLLOWLOCATION, 1L));
    set(lib.easy_setopt(t.curl, CURLOPT_REDIR_PROTOCOLS_STR, "https"));
    set(lib.easy_setopt(t.curl, CURLOPT_MAXREDIRS, 5L));
  } else {
    set(lib.easy_setopt(t.curl, CURLOPT_FOLLOWLOCATION, 0L));
  }
  if (request.connect_timeout.count() > 0)
    set(lib.easy_setopt(t.curl, CURLOPT_CONNECTTIMEOUT_MS,
                        static_cast<long>(request.connect_timeout.count())));
  if (request.total_timeout.count() > 0)
    set(lib.easy_setopt(t.curl, CURLOPT_TIMEOUT_MS,
                        static_cast<long>(request.total_timeout.count())));
  if (request.stall_timeout.count() > 0) {
    set(lib.easy_setopt(t.curl, CURLOPT_LOW_SPEED_LIMIT, 1L));
    set(lib.easy_setopt(t.curl, CURLOPT_LOW_SPEED_TIME,
                        static_cast<long>(request.stall_timeout.count())));
  }
  if (request.post_body) {
    set(lib.easy_setopt(t.curl, CURLOPT_POSTFIELDSIZE_LARGE,
                        static_cast<curl_off_t>(request.post_body->size())));
    set(lib.easy_setopt(t.curl, CURLOPT_COPYPOSTFIELDS, request.post_body->c_str()));
  }
  if (lists.headers) set(lib.easy_setopt(t.curl, CURLOPT_HTTPHEADER, lists.headers));
  set(lib.easy_setopt(t.curl, CURLOPT_HEADERFUNCTION, on_header));
  set(lib.easy_setopt(t.curl, CURLOPT_HEADERDATA, &t));
  set(lib.easy_setopt(t.curl, CURLOPT_WRITEFUNCTION, on_body));
  set(lib.easy_setopt(t.curl, CURLOPT_WRITEDATA, &t));
  if (request.stop) {
    set(lib.easy_setopt(t.curl, CURLOPT_XFERINFOFUNCTION, on_progress));
    set(lib.easy_setopt(t.curl, CURLOPT_XFERINFODATA, &t));
    set(lib.easy_setopt(t.curl, CURLOPT_NOPROGRESS, 0L));
  }
  if (!request.ca_file.empty())
    set(lib.easy_setopt(t.curl, CURLOPT_CAINFO, request.ca_file.c_str()));
  if (lists.connect_to) set(lib.easy_setopt(t.curl, CURLOPT_CONNECT_TO, lists.connect_to));
  if (!built) return failed(HttpFailure::Setup, "could not set up the HTTP request");

  const CURLcode rc = lib.easy_perform(t.curl);
  if (t.too_large) return failed(HttpFailure::TooLarge, "answer larger than the limit");
  if (t.stopped) return failed(HttpFailure::Stopped, "transfer stopped");
  if (rc != CURLE_OK) return failed(HttpFailure::Network, lib.easy_strerror(rc));
  HttpResult out;
  out.status = response_code(t);
  out.body = std::move(t.body);
  return out;
}

}  // namespace platform::net
