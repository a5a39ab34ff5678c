/*
 * Fills ServiceConfig from the build options and performs one POST of {"refreshToken": token} to
 * the service. It turns the HTTP layer's outcome into a PostOutcome whose failure text is empty
 * only when a status and body arrived.
 */
#include "build_options.h"
#include "desktop/src/auth_refresh/service.h"
#include "platform/core/types.h"
#include "platform/json/strict.h"
#include "platform/net/http.h"

namespace movark::auth_refresh {

ServiceConfig service_config_from_build() {
  ServiceConfig config;
  config.api_host = build_options::kApiHost;
  config.api_port = build_options::kServicePort;
  // Only a test build adds the extra CA file; otherwise ca_file stays empty.
  if constexpr (build_options::kTestBuild) config.ca_file = build_options::kTestCaFile;
  return config;
}

PostOutcome post_auth_request(const ServiceConfig& config, std::string_view origin,
                              std::string_view path, std::string_view refresh_token,
                              std::chrono::milliseconds limit) {
  platform::net::HttpRequest request;
  request.url = std::string(origin) + std::string(path);
  request.post_body =
      platform::json::write(platform::Json{{"refreshToken", std::string(refresh_token)}});
  // The empty Expect header keeps libcurl from sending "Expect: 100-continue" and waiting before
  // the body.
  request.headers = {"X-Movark-Client: " + std::string(kClientHeaderValue),
                     "Content-Type: application/json", "Expect:"};
  request.total_timeout = limit;
  request.body_limit = kBodyLimit;
  request.ca_file = config.ca_file;
  if (!config.connect_to.empty()) request.connect_to = {config.connect_to};

  platform::net::HttpResult got = platform::net::http_request(request);
  PostOutcome out;
  switch (got.failure) {
    case platform::net::HttpFailure::None:
      // A status outside 100..65535 counts as a network failure, so the cast to uint16_t below
      // never truncates.
      if (got.status < 100 || got.status > 65535) {
        out.failure = "network";
      } else {
        out.status = static_cast<std::uint16_t>(got.status);
        out.body = std::move(got.body);
      }
      break;
    case platform::net::HttpFailure::Setup:
      out.failure = "client";
      break;
    case platform::net::HttpFailure::TooLarge:
      out.failure = "too_large";
      break;
    // A stopped transfer is reported the same way as a network failure.
    case platform::net::HttpFailure::Stopped:
    case platform::net::HttpFailure::Network:
      out.failure = "network";
      break;
  }
  return out;
}

}  // namespace movark::auth_refresh
