#pragma once
// auth_refresh and auth_logout: the session's renewal and sign-out.
//
// Both *_command functions are called by the dispatcher on the UI thread as
// the call arrives. They never block: they queue on `auth_lock` in arrival
// order and do their work on the run time's blocking pool, where waiting on
// the service holds no async worker. So a sign-out removes every
// session that was set before it arrived, and a refresh waits for every
// sign-in before it. The reply is called exactly once, from any thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "desktop/src/auth_refresh/service.h"
#include "desktop/src/auth_store/auth_file.h"
#include "desktop/src/auth_store/auth_state.h"
#include "desktop/src/auth_store/commands.h"
#include "desktop/src/auth_store/records.h"
#include "platform/core/app.h"

namespace movark::auth_refresh {

using auth_store::Reply;

// What the session tasks need besides the state.
struct SessionEnv {
  // Runs their turns on auth_lock; in the program the blocking pool, since
  // each turn may wait on the service for seconds.
  auth_store::FifoLock::Schedule schedule;
  auth_store::SessionFile file;
  ServiceConfig service;
};
SessionEnv session_env(platform::App& app);

struct RefreshRequest {
  std::string apiBaseUrl;
  std::optional<std::string> staleToken;  // the access token the service refused
};

struct RefreshResponse {
  std::string token;
  std::optional<std::string> refreshToken;     // none: the one sent stays
  std::optional<auth_store::StoredUser> user;  // none: the current user stays
};

struct AuthRefreshResult {
  bool ok = false;
  std::optional<std::string> token;
  std::optional<auth_store::StoredUser> user;
  std::optional<std::uint16_t> status;
  bool rejected = false;
  std::optional<std::string> reason;

  static AuthRefreshResult success(const auth_store::StoredAuth& auth);
  static AuthRefreshResult failure(std::string reason, std::optional<std::uint16_t> status = {});
};
platform::Json to_json(const AuthRefreshResult& result);

struct LogoutRequest {
  std::string apiBaseUrl;
};

// IPC arguments (`payload`) and the service's refresh answer.
platform::Result<RefreshRequest> refresh_request_from_value(const platform::Json& payload);
platform::Result<LogoutRequest> logout_request_from_value(const platform::Json& payload);
platform::Result<RefreshResponse> refresh_response_from_json(std::string_view body);

// Exchanges the held refresh token for a new session; `done` gets the result.
void refresh_session(const SessionEnv& env, AuthState& state, RefreshRequest request,
                     std::function<void(AuthRefreshResult)> done);
void auth_refresh_command(const SessionEnv& env, AuthState& state, RefreshRequest request,
                          Reply reply);
void auth_refresh_command(platform::App& app, AuthState& state, RefreshRequest request,
                          Reply reply);

// Signs out locally in turn (auth.bin and the session gone), then tells the
// service when it held a refresh token and the API base is the service's.
// Always answers {"ok":true}.
void auth_logout_command(const SessionEnv& env, AuthState& state, LogoutRequest request,
                         Reply reply);
void auth_logout_command(platform::App& app, AuthState& state, LogoutRequest request, Reply reply);

}  // namespace movark::auth_refresh
