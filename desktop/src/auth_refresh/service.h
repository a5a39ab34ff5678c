#pragma once
// The two requests the session store makes itself, POST "/api/auth/refresh"
// and POST "/api/auth/logout", and the check that keeps the refresh token on
// the service's own HTTPS origin.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace movark::auth_refresh {

inline constexpr std::string_view kClientHeaderValue = "desktop/1.0.21";
inline constexpr std::string_view kRefreshPath = "/api/auth/refresh";
inline constexpr std::string_view kLogoutPath = "/api/auth/logout";
// An answer body of exactly this many bytes is accepted; one byte more is not.
inline constexpr std::size_t kBodyLimit = 262144;

// Where the service is and how to reach it. The defaults come from the build:
// the API host, and in a test build the extra CA that the fake service uses.
struct ServiceConfig {
  std::string api_host;
  int api_port = 443;      // the build's service port
  std::string ca_file;     // extra trust anchor; empty: the system store only
  std::string connect_to;  // libcurl CONNECT_TO entry (tests reach an ephemeral port)
  std::chrono::milliseconds refresh_limit{15000};
  std::chrono::milliseconds logout_limit{5000};
};
ServiceConfig service_config_from_build();

// "https://<host>" when `api_base` is the service's own HTTPS origin (no user,
// password, query, fragment, path other than "/", port other than `api_port`,
// which is 443 unless the build configures another); nothing otherwise. With
// another port the origin names it: "https://<host>:<port>". Anything unusual
// is refused rather than guessed at.
std::optional<std::string> allowed_api_origin(std::string_view api_base, std::string_view api_host,
                                              int api_port = 443);
std::optional<std::string> allowed_api_origin(std::string_view api_base);

struct PostOutcome {
  std::string failure;  // "client", "network" or "too_large"; empty for an answer
  std::uint16_t status = 0;
  std::string body;
  bool answered() const { return failure.empty(); }
};

// POSTs {"refreshToken": token} to origin + path with a new client, redirects
// not followed (a 3xx is an answer), within `limit` from connect to the last
// body byte. Blocks the calling worker; holds no lock.
PostOutcome post_auth_request(const ServiceConfig& config, std::string_view origin,
                              std::string_view path, std::string_view refresh_token,
                              std::chrono::milliseconds limit);

}  // namespace movark::auth_refresh
