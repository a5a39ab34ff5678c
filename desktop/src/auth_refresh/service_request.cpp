#include <curl/curl.h>

#include <mutex>

#include "build_options.h"
#include "desktop/src/auth_refresh/service.h"
#include "platform/core/types.h"
#include "platform/json/strict.h"

namespace movark::auth_refresh {

namespace {

struct Transfer {
  CURL* curl = nullptr;
  std::string body;
  bool too_large = false;
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // The blank line ends a header block; an interim 1xx block is followed by another.
  if (n == 2 && data[0] == '\r' && data[1] == '\n') {
    long code = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
    curl_off_t length = -1;
    curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (code >= 200 && length > static_cast<curl_off_t>(kBodyLimit)) {
      t->too_large = true;
      return 0;
    }
  }
  return n;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->body.size() + n > kBodyLimit) {
    t->too_large = true;
    return 0;  // stop reading at the first byte past the limit
  }
  t->body.append(data, n);
  return n;
}

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

ServiceConfig service_config_from_build() {
  ServiceConfig config;
  config.api_host = build_options::kApiHost;
  config.api_port = build_options::kServicePort;
  if constexpr (build_options::kTestBuild) config.ca_file = build_options::kTestCaFile;
  return config;
}

PostOutcome post_auth_request(const ServiceConfig& config, std::string_view origin,
                              std::string_view path, std::string_view refresh_token,
                              std::chrono::milliseconds limit) {
  global_init();
  Transfer t;
  t.curl = curl_easy_init();
  if (!t.curl) return {"client", 0, {}};
  const std::string url = std::string(origin) + std::string(path);
  const std::string payload =
      platform::json::write(platform::Json{{"refreshToken", std::string(refresh_token)}});
  const std::string client_header = "X-Movark-Client: " + std::string(kClientHeaderValue);

  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, client_header.c_str());
  headers = curl_slist_append(headers, "Content-Type: application/json");
  headers = curl_slist_append(headers, "Expect:");
  curl_slist* connect_to = nullptr;
  if (!config.connect_to.empty())
    connect_to = curl_slist_append(nullptr, config.connect_to.c_str());

  bool built = headers != nullptr && (config.connect_to.empty() || connect_to != nullptr);
  auto set = [&](CURLcode rc) { built = built && rc == CURLE_OK; };
  set(curl_easy_setopt(t.curl, CURLOPT_URL, url.c_str()));
  set(curl_easy_setopt(t.curl, CURLOPT_PROTOCOLS_STR, "https"));
  set(curl_easy_setopt(t.curl, CURLOPT_FOLLOWLOCATION, 0L));
  set(curl_easy_setopt(t.curl, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(t.curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count())));
  set(curl_easy_setopt(t.curl, CURLOPT_HTTPHEADER, headers));
  set(curl_easy_setopt(t.curl, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(payload.size())));
  set(curl_easy_setopt(t.curl, CURLOPT_COPYPOSTFIELDS, payload.c_str()));
  set(curl_easy_setopt(t.curl, CURLOPT_HEADERFUNCTION, on_header));
  set(curl_easy_setopt(t.curl, CURLOPT_HEADERDATA, &t));
  set(curl_easy_setopt(t.curl, CURLOPT_WRITEFUNCTION, on_body));
  set(curl_easy_setopt(t.curl, CURLOPT_WRITEDATA, &t));
  if (!config.ca_file.empty())
    set(curl_easy_setopt(t.curl, CURLOPT_CAINFO, config.ca_file.c_str()));
  if (connect_to) set(curl_easy_setopt(t.curl, CURLOPT_CONNECT_TO, connect_to));

  PostOutcome out;
  if (!built) {
    out.failure = "client";
  } else {
    const CURLcode rc = curl_easy_perform(t.curl);
    long code = 0;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &code);
    if (t.too_large) {
      out.failure = "too_large";
    } else if (rc != CURLE_OK || code < 100 || code > 65535) {
      out.failure = "network";
    } else {
      out.status = static_cast<std::uint16_t>(code);
      out.body = std::move(t.body);
    }
  }
  curl_easy_cleanup(t.curl);
  curl_slist_free_all(headers);
  curl_slist_free_all(connect_to);
  return out;
}

}  // namespace movark::auth_refresh
