/*
 * Handles session renewal and sign-out. Requests come from IPC payloads, and the service's refresh
 * answer is read through read_record, whose callback gets each field's index in its table.
 * refresh_session checks the API base, then queues on auth_lock; its turn runs refresh_locked,
 * which posts the held refresh token and builds the next StoredAuth from the answer, falling back
 * to held values. It installs that record only if the session still holds the token that was sent,
 * then writes auth.bin. Logout, also in turn, removes auth.bin and the session, then notifies the
 * service after releasing the lock.
 */
#include "desktop/src/auth_refresh/commands.h"

namespace movark::auth_refresh {

namespace json = platform::json;
using auth_store::session_record;
using auth_store::StoredAuth;
using platform::Json;
using platform::make_error;
using platform::Result;

SessionEnv session_env(platform::App& app) {
  return SessionEnv{auth_store::blocking_schedule(app), auth_store::session_file(app),
                    service_config_from_build()};
}

AuthRefreshResult AuthRefreshResult::success(const StoredAuth& auth) {
  AuthRefreshResult r;
  r.ok = true;
  r.token = auth.token;
  r.user = auth.user;
  return r;
}

AuthRefreshResult AuthRefreshResult::failure(std::string reason,
                                             std::optional<std::uint16_t> status) {
  AuthRefreshResult r;
  // rejected is derived from the reason text, so only failure("rejected", ...) sets it; ok stays
  // false for every failure.
  r.rejected = reason == "rejected";
  r.reason = std::move(reason);
  r.status = status;
  return r;
}

Json to_json(const AuthRefreshResult& r) {
  // Every key is always present; an absent value is written as null.
  return Json{{"ok", r.ok},
              {"token", r.token ? Json(*r.token) : Json(nullptr)},
              {"user", r.user ? auth_store::stored_user_to_json(*r.user) : Json(nullptr)},
              {"status", r.status ? Json(*r.status) : Json(nullptr)},
              {"rejected", r.rejected},
              {"reason", r.reason ? Json(*r.reason) : Json(nullptr)}};
}

namespace {

constexpr json::Field kRefreshRequestFields[] = {{"apiBaseUrl", true}, {"staleToken"}};
constexpr json::Field kLogoutRequestFields[] = {{"apiBaseUrl", true}};
constexpr json::Field kRefreshResponseFields[] = {{"token", true}, {"refreshToken"}, {"user"}};

}  // namespace

Result<RefreshRequest> refresh_request_from_value(const Json& payload) {
  RefreshRequest req;
  auto given = json::read_record(
      payload, session_record("struct RefreshRequest", kRefreshRequestFields, 1),
      [&req](std::size_t field, const Json& v) -> Result<void> {
        // Indexes follow kRefreshRequestFields: 0 is apiBaseUrl, anything else staleToken.
        if (field == 0) return json::assign(req.apiBaseUrl, json::get_string(v));
        return json::assign(req.staleToken, json::get_optional(v, json::get_string));
      });
  if (!given) return make_error(given.error());
  return req;
}

Result<LogoutRequest> logout_request_from_value(const Json& payload) {
  LogoutRequest req;
  auto given =
      json::read_record(payload, session_record("struct LogoutRequest", kLogoutRequestFields, 1),
                        [&req](std::size_t, const Json& v) -> Result<void> {
                          return json::assign(req.apiBaseUrl, json::get_string(v));
                        });
  if (!given) return make_error(given.error());
  return req;
}

Result<RefreshResponse> refresh_response_from_json(std::string_view body) {
  auto parsed = auth_store::parse_record_text(body);
  if (!parsed) return make_error(parsed.error());
  RefreshResponse resp;
  auto given = json::read_record(
      *parsed, session_record("struct RefreshResponse", kRefreshResponseFields, 1),
      [&resp](std::size_t field, const Json& v) -> Result<void> {
        switch (field) {
          case 0:
            return json::assign(resp.token, json::get_string(v));
          case 1:
            return json::assign(resp.refreshToken, json::get_optional(v, json::get_string));
          default:
            // The default branch covers index 2, the user field.
            return json::assign(resp.user, auth_store::optional_stored_user_from_json(v));
        }
      });
  if (!given) return make_error(given.error());
  return resp;
}

namespace {

// Steps run while holding auth_lock, on the blocking pool.
AuthRefreshResult refresh_locked(const SessionEnv& env, AuthState& state,
                                 const RefreshRequest& request, const std::string& origin) {
  // Works on a copy, so no session lock is held during the POST below.
  auto held = state.copy_session();
  if (!held) return AuthRefreshResult::failure("no_session");
  // Another refresh or a sign-in already replaced the token the page saw refused.
  if (request.staleToken && *request.staleToken != held->token)
    return AuthRefreshResult::success(*held);
  if (!held->refreshToken) return AuthRefreshResult::failure("no_refresh_token");
  // Kept so that, after the POST, the code can tell whether the session still holds the token that
  // was exchanged.
  const std::string sent = *held->refreshToken;

  PostOutcome answer =
      post_auth_request(env.service, origin, kRefreshPath, sent, env.service.refresh_limit);
  // With no answer, the failure text ("client", "network" or "too_large") becomes the reason.
  if (!answer.answered()) return AuthRefreshResult::failure(answer.failure);
  if (answer.status == 401 || answer.status == 403)
    return AuthRefreshResult::failure("rejected", answer.status);
  // Any other status outside 2xx, including a 3xx since redirects are not followed, is reported
  // with its code.
  if (answer.status < 200 || answer.status > 299)
    return AuthRefreshResult::failure("http_status", answer.status);
  auto response = refresh_response_from_json(answer.body);
  if (!response) return AuthRefreshResult::failure("bad_response");

  // An answer without refreshToken or user keeps the held one.
  StoredAuth next{response->user ? *response->user : held->user, response->token,
                  response->refreshToken ? response->refreshToken : held->refreshToken};
  auto acceptable = [](const StoredAuth& a) {
    return auth_store::stored_auth_is_valid(a) &&
           auth_store::fits_auth_file(auth_store::stored_auth_to_json(a));
  };
  // If the answered user makes the record invalid or too big for auth.bin, the held user is tried
  // instead; if that still fails, the session is left unchanged.
  if (!acceptable(next)) {
    next.user = held->user;
    if (!acceptable(next)) return AuthRefreshResult::failure("bad_response");
  }

  {
    std::lock_guard<std::mutex> lk(state.session_mutex);
    // The session may have been cleared or replaced while the POST ran, and installing next would
    // undo that, so the new tokens are discarded unless the stored refresh token still equals
    // sent.
    if (!state.session || state.session->refreshToken != std::optional<std::string>(sent))
      return AuthRefreshResult::failure("session_changed");
    state.session = next;
  }
  // Written after session_mutex is released; persist_stored_auth ignores write failures, so
  // success is answered even when auth.bin is not updated.
  auth_store::persist_stored_auth(env.file, next);
  return AuthRefreshResult::success(next);
}

}  // namespace

void refresh_session(const SessionEnv& env, AuthState& state, RefreshRequest request,
                     std::function<void(AuthRefreshResult)> done) {
  // A bad API base is answered at once, without queuing on auth_lock.
  auto origin = allowed_api_origin(request.apiBaseUrl, env.service.api_host, env.service.api_port);
  if (!origin) {
    done(AuthRefreshResult::failure("bad_api_base"));
    return;
  }
  // env is copied into the turn and state is captured by reference, so state must outlive every
  // queued turn.
  state.auth_lock.lock(env.schedule,
                       [env, &state, request = std::move(request), origin = std::move(*origin),
                        done = std::move(done)](auth_store::FifoLock::Guard guard) {
                         AuthRefreshResult result = refresh_locked(env, state, request, origin);
                         // Released before done, so the next queued turn need not wait for the
                         // reply.
                         guard.release();
                         done(std::move(result));
                       });
}

void auth_refresh_command(const SessionEnv& env, AuthState& state, RefreshRequest request,
                          Reply reply) {
  refresh_session(env, state, std::move(request),
                  [reply = std::move(reply)](AuthRefreshResult r) { reply(to_json(r)); });
}

void auth_refresh_command(platform::App& app, AuthState& state, RefreshRequest request,
                          Reply reply) {
  auth_refresh_command(session_env(app), state, std::move(request), std::move(reply));
}

void auth_logout_command(const SessionEnv& env, AuthState& state, LogoutRequest request,
                         Reply reply) {
  state.auth_lock.lock(env.schedule, [env, &state, request = std::move(request),
                                      reply = std::move(reply)](auth_store::FifoLock::Guard guard) {
    // Every session set before this call arrived is installed by now: remove it.
    (void)auth_store::delete_auth_file(env.file);
    std::optional<StoredAuth> taken = state.take_session();
    // The lock is released before the network call, so a slow service does not hold up later
    // turns.
    guard.release();
    // The local sign-out stands whatever the service says.
    auto origin =
        allowed_api_origin(request.apiBaseUrl, env.service.api_host, env.service.api_port);
    // The service is told only when a refresh token was held and the API base passes
    // allowed_api_origin; its outcome is ignored.
    if (taken && taken->refreshToken && origin)
      (void)post_auth_request(env.service, *origin, kLogoutPath, *taken->refreshToken,
                              env.service.logout_limit);
    reply(auth_store::write_ok_reply(true));
  });
}

void auth_logout_command(platform::App& app, AuthState& state, LogoutRequest request, Reply reply) {
  auth_logout_command(session_env(app), state, std::move(request), std::move(reply));
}

}  // namespace movark::auth_refresh
