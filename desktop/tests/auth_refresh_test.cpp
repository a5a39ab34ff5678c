/*
 * Tests the desktop auth refresh code at three levels: the check that turns a configured API base
 * URL into an allowed HTTPS origin, the raw POST of a refresh token to a local HTTPS test server,
 * and the refresh and logout commands that read, replace and persist the signed-in session.
 * ServiceTest points a ServiceConfig at the test server's CA file and connect_to address, so
 * requests for "localhost" reach that server. RefreshTest adds a runtime, a session file in a temp
 * dir and an AuthState, and wraps the callback-style commands in futures. Responses are queued
 * with respond_with or computed by set_handler, and request_count shows how many requests were
 * sent. The last test starts the whole app with a single async worker.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "build_options.h"
#include "desktop/src/auth_refresh/commands.h"
#include "desktop/src/auth_refresh/service.h"
#include "desktop/src/main/run_app.h"
#include "desktop/tests/support/https_server.h"
#include "desktop/tests/support/session_sample.h"
#include "platform/core/runtime.h"
#include "platform/testing/memory_backend.h"
#include "platform/testing/temp_files.h"

namespace fs = std::filesystem;
using namespace movark;
using namespace movark::auth_refresh;
using auth_store::StoredAuth;
using movark::testing::HttpResponse;
using movark::testing::HttpsServer;
using movark::testing::sample_auth;
using movark::testing::TempDir;
using platform::Json;

namespace {

// ---------------------------------------------------------------- origin check

TEST(AllowedApiOrigin, admits_only_the_services_own_https_origin) {
  // The host is passed in and no port is given, so 443 is the only port accepted and it is dropped
  // from the returned origin.
  const std::string host = "api.movark.test";
  struct Case {
    const char* base;
    const char* origin;  // nullptr: refused
  };
  // Accepted rows show the normalisation: scheme and host lowercased, surrounding whitespace
  // (including a no-break space) trimmed, a lone trailing slash, an empty port or a zero-padded
  // 443 removed, and "https:host" read without its slashes. Refused rows cover a trailing-dot
  // host, any other port or scheme, a path, an empty query or fragment, user info, a backslash
  // that ends the host before the "@", look-alike hosts, IP literals, an out-of-range port and
  // unparsable input.
  const Case cases[] = {
      {"https://api.movark.test", "https://api.movark.test"},
      {"HTTPS://API.Movark.TEST/", "https://api.movark.test"},
      {" \t\u00a0https://api.movark.test/\n", "https://api.movark.test"},
      {"https://api.movark.test:443", "https://api.movark.test"},
      {"https://api.movark.test:0443/", "https://api.movark.test"},
      {"https://api.movark.test:", "https://api.movark.test"},
      {"https:api.movark.test", "https://api.movark.test"},
      // Read as a browser reads them: dot segments and escapes resolve first.
      {"https://api.movark.test/./", "https://api.movark.test"},
      {"https://api%2Emovark.test", "https://api.movark.test"},
      {"https://api.movark.test/%2e%2e/api", nullptr},
      {"https://api.movark.test./", nullptr},
      {"https://api.movark.test:8443", nullptr},
      {"http://api.movark.test", nullptr},
      {"https://api.movark.test/api", nullptr},
      {"https://api.movark.test/?", nullptr},
      {"https://api.movark.test?x=1", nullptr},
      {"https://api.movark.test#", nullptr},
      {"https://user@api.movark.test", nullptr},
      {"https://:pw@api.movark.test", nullptr},
      {"https://evil.test\\@api.movark.test", nullptr},
      {"https://api.movark.test@evil.test", nullptr},
      {"https://www.api.movark.test", nullptr},
      {"https://notapi.movark.test", nullptr},
      {"https://api.movark.test.evil.test", nullptr},
      {"https://[::1]", nullptr},
      {"https://api.movark.test:99999", nullptr},
      {"", nullptr},
      {"not a url", nullptr},
      {"https://", nullptr},
  };
  for (const Case& c : cases) {
    auto got = allowed_api_origin(c.base, host);
    if (c.origin) {
      EXPECT_EQ(got, std::optional<std::string>(c.origin)) << c.base;
    } else {
      // value_or("") only feeds the failure message, so a wrongly accepted base prints the origin
      // it produced.
      EXPECT_FALSE(got) << c.base << " gave " << got.value_or("");
    }
  }
}

TEST(AllowedApiOrigin, takes_a_configured_port_in_place_of_443) {
  const std::string host = "localhost";
  struct Case {
    const char* base;
    int port;
    const char* origin;  // nullptr: refused
  };
  const Case cases[] = {
      {"https://localhost:9443", 9443, "https://localhost:9443"},
      {"https://LOCALHOST:09443/", 9443, "https://localhost:9443"},
      {"https://localhost", 9443, nullptr},
      {"https://localhost:443", 9443, nullptr},
      {"https://localhost:9444", 9443, nullptr},
      {"http://localhost:9443", 9443, nullptr},
      {"https://localhost:9443/api", 9443, nullptr},
      {"https://user@localhost:9443", 9443, nullptr},
      {"https://127.0.0.1:9443", 9443, nullptr},
      {"https://localhost:9443", 443, nullptr},
      {"https://localhost:443", 443, "https://localhost"},
  };
  for (const Case& c : cases) {
    auto got = allowed_api_origin(c.base, host, c.port);
    if (c.origin) {
      EXPECT_EQ(got, std::optional<std::string>(c.origin)) << c.base << " port " << c.port;
    } else {
      EXPECT_FALSE(got) << c.base << " port " << c.port << " gave " << got.value_or("");
    }
  }
}

TEST(ServiceConfigFromBuild, origin_check_and_requests_share_the_build_api_host) {
  // The two-argument calls below use the build's own host and port, so this test ties the origin
  // check and the request config to the same build values.
  const ServiceConfig c = service_config_from_build();
  const std::string host = build_options::kApiHost;
  const std::string port = build_options::kServicePortSuffix;
  EXPECT_EQ(c.api_host, host);
  EXPECT_EQ(c.api_port, build_options::kServicePort);
  EXPECT_EQ(allowed_api_origin("https://" + host + port + "/"), "https://" + host + port);
  EXPECT_FALSE(allowed_api_origin("https://www." + host));
  // Only test builds carry a CA file; other builds trust the system store.
  EXPECT_EQ(c.ca_file, build_options::kTestBuild ? build_options::kTestCaFile : "");
  EXPECT_TRUE(c.connect_to.empty());
  EXPECT_EQ(c.refresh_limit, std::chrono::seconds(15));
  EXPECT_EQ(c.logout_limit, std::chrono::seconds(5));
}

// ---------------------------------------------------------------- requests

class ServiceTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so every test gets its own server with an empty
  // response queue and request count.
  HttpsServer server;
  // connect_to sends connections for api_host to the local server, and ca_file trusts the server's
  // throw-away CA. Refresh gets 3000 ms and logout 300 ms.
  ServiceConfig config() {
    ServiceConfig c;
    c.api_host = "localhost";
    c.ca_file = server.certificates().ca_file.string();
    c.connect_to = server.connect_to();
    c.refresh_limit = std::chrono::milliseconds(3000);
    c.logout_limit = std::chrono::milliseconds(300);
    return c;
  }
  PostOutcome post(std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    // The token holds quotes so the body check below also proves they are escaped in the JSON.
    return post_auth_request(config(), "https://localhost", kRefreshPath, "ref-\"1\"", limit);
  }
};

// A 500 still counts as answered: the outcome separates transport failures from HTTP status, and
// the status is judged by the callers.
TEST_F(ServiceTest, posts_the_refresh_token_with_the_client_header) {
  server.respond_with(HttpResponse::json(500, "oops"));
  PostOutcome out = post();
  ASSERT_TRUE(out.answered()) << out.failure;
  EXPECT_EQ(out.status, 500);
  EXPECT_EQ(out.body, "oops");
  ASSERT_EQ(server.request_count(), 1u);
  auto req = server.requests()[0];
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.target, "/api/auth/refresh");
  EXPECT_EQ(req.header("X-Movark-Client"), "desktop/1.0.21");
  EXPECT_EQ(req.header("Content-Type"), "application/json");
  // The request carries no Authorization header; the refresh token in the body is the only
  // credential sent.
  EXPECT_FALSE(req.has_header("Authorization"));
  EXPECT_EQ(req.body, R"({"refreshToken":"ref-\"1\""})");
}

TEST_F(ServiceTest, redirect_is_an_answer_and_is_never_followed) {
  HttpResponse moved = HttpResponse::json(307, "");
  moved.headers.emplace_back("Location", "https://localhost/elsewhere");
  server.respond_with(moved);
  // This second queued 200 is never fetched; one request in total proves the Location header was
  // not followed.
  server.respond_with(HttpResponse::json(200, R"({"token":"t"})"));
  PostOutcome out = post();
  ASSERT_TRUE(out.answered());
  EXPECT_EQ(out.status, 307);
  EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(ServiceTest, body_limit_holds_with_and_without_an_announced_length) {
  struct Case {
    std::size_t size;
    bool announce;
    const char* failure;
  };
  // Exactly kBodyLimit bytes pass and one byte more fails, both when Content-Length is sent and
  // when the client must count bytes as they arrive.
  const Case cases[] = {
      {kBodyLimit, true, ""},
      {kBodyLimit, false, ""},
      {kBodyLimit + 1, true, "too_large"},
      {kBodyLimit + 1, false, "too_large"},
  };
  for (const Case& c : cases) {
    HttpResponse r = HttpResponse::json(200, std::string(c.size, 'b'));
    r.send_content_length = c.announce;
    server.respond_with(r);
    PostOutcome out = post();
    EXPECT_EQ(out.failure, c.failure) << c.size << " announced " << c.announce;
    if (out.answered()) {
      EXPECT_EQ(out.body.size(), c.size);
    }
  }
  // An announced oversized body is refused before it is read.
  HttpResponse announced = HttpResponse::json(200, "");
  // The header announces kBodyLimit + 1 bytes, and stall_after = 0 sends none of them. A client
  // that waited for the body would hit the 3000 ms limit, so returning in under 2 s shows the
  // header alone caused the refusal.
  announced.announced_length = kBodyLimit + 1;
  announced.stall_after = 0;
  server.respond_with(announced);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(post().failure, "too_large");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(ServiceTest, silence_stalled_body_or_dropped_connection_is_a_network_failure) {
  const auto limit = std::chrono::milliseconds(300);
  // Three ways to fail: an answer delayed past the limit, a body that stops after 5 bytes, and a
  // connection closed with no answer. Each must report "network" within the 300 ms limit, checked
  // loosely against 3 s.
  HttpResponse silent = HttpResponse::json(200, "{}");
  silent.delay = std::chrono::seconds(5);
  HttpResponse stalled = HttpResponse::json(200, R"({"token":"abcdef"})");
  stalled.stall_after = 5;
  HttpResponse dropped;
  dropped.drop = true;
  for (const HttpResponse& r : {silent, stalled, dropped}) {
    server.respond_with(r);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(post(limit).failure, "network");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  }
}

TEST_F(ServiceTest, an_untrusted_certificate_is_a_network_failure) {
  ServiceConfig c = config();
  // With no CA file the system store is used, which does not trust the test server's certificate,
  // so the TLS handshake fails.
  c.ca_file.clear();  // the system store does not know the throw-away CA
  server.respond_with(HttpResponse::json(200, "{}"));
  EXPECT_EQ(
      post_auth_request(c, "https://localhost", kRefreshPath, "r", std::chrono::seconds(3)).failure,
      "network");
}

// ---------------------------------------------------------------- refresh and logout

class RefreshTest : public ServiceTest {
 protected:
  TempDir tmp{"movark-refresh"};
  platform::Runtime runtime{4, 1};
  AuthState state;
  // schedule hands tasks to the runtime, the session file lives in the temp dir with its key
  // folder beside it, and the service config left empty here is filled in SetUp.
  SessionEnv env{[this](std::function<void()> t) { runtime.spawn(std::move(t)); },
                 auth_store::SessionFile{tmp.path() / "auth.bin",
                                         platform::os::DataProtection(tmp.path() / "keys")},
                 {}};

  // config() reads the server's certificate paths and connect address, so the service config is
  // set here, once the fixture's members all exist.
  void SetUp() override { env.service = config(); }

  // Blocks until auth_set_command answers, so the session is in memory and on disk before the test
  // goes on.
  void sign_in(StoredAuth a = sample_auth()) {
    std::promise<Json> done;
    auth_store::auth_set_command(env.schedule, state, env.file, std::move(a),
                                 [&](Json v) { done.set_value(v); });
    ASSERT_EQ(done.get_future().get(), Json({{"ok", true}}));
  }
  std::future<Json> refresh_async(std::optional<std::string> stale = std::nullopt,
                                  std::string base = "https://localhost") {
    // The promise lives in a shared_ptr because the callback can run on a runtime thread after
    // this function returns; the concurrency tests hold several of these futures at once.
    auto p = std::make_shared<std::promise<Json>>();
    auth_refresh_command(env, state, RefreshRequest{std::move(base), std::move(stale)},
                         [p](Json v) { p->set_value(std::move(v)); });
    return p->get_future();
  }
  Json refresh(std::optional<std::string> stale = std::nullopt,
               std::string base = "https://localhost") {
    return refresh_async(std::move(stale), std::move(base)).get();
  }
  Json logout(std::string base = "https://localhost") {
    // A promise on the stack is enough here because the function waits for the answer before
    // returning.
    std::promise<Json> done;
    auth_logout_command(env, state, LogoutRequest{std::move(base)},
                        [&](Json v) { done.set_value(v); });
    return done.get_future().get();
  }
  // Reads the session file itself, independent of the in-memory state.
  std::optional<StoredAuth> on_disk() { return auth_store::load_stored_auth(env.file); }
};

// The shape every failed refresh answers with: no token or user, the HTTP status only where a
// response had one, and rejected true only for reason "rejected". For example, failure("rejected",
// 401) gives status 401 and rejected true, while failure("network") gives a null status and
// rejected false.
Json failure(const char* reason, Json status = nullptr) {
  return Json{{"ok", false},
              {"token", nullptr},
              {"user", nullptr},
              {"status", status},
              {"rejected", std::string(reason) == "rejected"},
              {"reason", reason}};
}

TEST_F(RefreshTest, failures_answer_their_reason_and_leave_the_session_alone) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    Json expected;
    std::size_t requests;
  };
  HttpResponse dropped;
  dropped.drop = true;
  HttpResponse huge = HttpResponse::json(200, std::string(kBodyLimit + 1, ' '));
  huge.send_content_length = false;
  // Only 401 and 403 count as rejected; other non-2xx statuses, 307 included, are http_status. A
  // 200 whose body is blank, has trailing text, repeats a key or holds a null or whitespace-only
  // token is bad_response.
  const Case cases[] = {
      {"401", [&] { server.respond_with(HttpResponse::json(401, "{}")); }, failure("rejected", 401),
       1},
      {"403", [&] { server.respond_with(HttpResponse::json(403, "{}")); }, failure("rejected", 403),
       1},
      {"500", [&] { server.respond_with(HttpResponse::json(500, "{}")); },
       failure("http_status", 500), 1},
      {"307", [&] { server.respond_with(HttpResponse::json(307, "")); },
       failure("http_status", 307), 1},
      {"204 empty", [&] { server.respond_with(HttpResponse::json(204, "")); },
       failure("bad_response"), 1},
      {"blank token", [&] { server.respond_with(HttpResponse::json(200, R"({"token":"  "})")); },
       failure("bad_response"), 1},
      {"trailing text", [&] { server.respond_with(HttpResponse::json(200, R"({"token":"t"} x)")); },
       failure("bad_response"), 1},
      {"repeated key",
       [&] { server.respond_with(HttpResponse::json(200, R"({"token":"t","token":"u"})")); },
       failure("bad_response"), 1},
      {"null token", [&] { server.respond_with(HttpResponse::json(200, R"({"token":null})")); },
       failure("bad_response"), 1},
      {"dropped", [&] { server.respond_with(dropped); }, failure("network"), 1},
      {"too large", [&] { server.respond_with(huge); }, failure("too_large"), 1},
  };
  // "tok-1" matches the held token, so every case reaches the service. Each must send exactly one
  // request and leave both the in-memory and on-disk session as signed in.
  sign_in();
  std::size_t sent = 0;
  for (const Case& c : cases) {
    c.arrange();
    EXPECT_EQ(refresh("tok-1"), c.expected) << c.name;
    sent += c.requests;
    EXPECT_EQ(server.request_count(), sent) << c.name;
    EXPECT_EQ(state.copy_session(), sample_auth()) << c.name;
    EXPECT_EQ(on_disk(), sample_auth()) << c.name;
  }
}

TEST_F(RefreshTest, refuses_before_sending_when_nothing_can_be_refreshed) {
  // The API base is checked first: with nobody signed in, a refused base still answers
  // bad_api_base rather than no_session. A session without a refresh token stops before any
  // request, and a base with a path is refused even with a session.
  EXPECT_EQ(refresh(std::nullopt, "https://other.test"), failure("bad_api_base"));
  EXPECT_EQ(refresh(), failure("no_session"));
  sign_in(sample_auth("tok-1", std::nullopt));
  EXPECT_EQ(refresh("tok-1"), failure("no_refresh_token"));
  EXPECT_EQ(refresh("tok-1", "https://localhost/api"), failure("bad_api_base"));
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(RefreshTest, success_installs_and_persists_the_new_session) {
  sign_in();
  // Only a token: user and refresh token stay.
  server.respond_with(HttpResponse::json(200, R"({"token":"tok-2","extra":1})"));
  Json got = refresh("tok-1");
  EXPECT_EQ(got["ok"], true);
  EXPECT_EQ(got["token"], "tok-2");
  EXPECT_EQ(got["user"]["id"], "u1");
  EXPECT_EQ(got["reason"], nullptr);
  EXPECT_EQ(got.dump().find("ref-1"), std::string::npos);
  EXPECT_EQ(on_disk(), sample_auth("tok-2", "ref-1"));

  // A new refresh token is the one sent next; a user whose role is refused keeps the old user.
  server.respond_with(HttpResponse::json(
      200,
      R"({"token":"tok-3","refreshToken":"ref-2","user":{"id":"u9","name":"Eve","email":"e","role":"customer"}})"));
  // No stale token is given, so the refresh runs against the held session. The new refresh token
  // ref-2 replaces ref-1, but the user with role "customer" is not taken, so the session keeps its
  // user.
  EXPECT_EQ(refresh()["token"], "tok-3");
  EXPECT_EQ(state.copy_session(), sample_auth("tok-3", "ref-2"));
  server.respond_with(HttpResponse::json(
      200, R"(["tok-4",null,{"id":"u2","name":"Bo","email":"b","role":"vendor"}])"));
  Json fourth = refresh("tok-3");
  EXPECT_EQ(fourth["user"]["id"], "u2");
  ASSERT_EQ(server.request_count(), 3u);
  // The third request sends ref-2, the refresh token installed by the second response.
  EXPECT_EQ(server.requests()[2].body, R"({"refreshToken":"ref-2"})");
  EXPECT_EQ(on_disk()->refreshToken, "ref-2");
}

TEST_F(RefreshTest, concurrent_refreshes_for_one_stale_token_send_one_request) {
  sign_in();
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  // The handler blocks until the gate opens, so all three refreshes are in flight together;
  // waiting for the first request before opening the gate means the other two arrive while it
  // runs.
  server.set_handler([open](const auto&) {
    open.wait();
    return HttpResponse::json(200, R"({"token":"tok-2"})");
  });
  auto a = refresh_async("tok-1");
  auto b = refresh_async("tok-1");
  auto c = refresh_async("tok-1");
  ASSERT_TRUE(server.wait_for_requests(1));
  gate.set_value();
  // All three answers carry tok-2 from the single request, so the later callers shared its result.
  for (auto* f : {&a, &b, &c}) {
    Json got = f->get();
    EXPECT_EQ(got["ok"], true);
    EXPECT_EQ(got["token"], "tok-2");
  }
  EXPECT_EQ(server.request_count(), 1u);
  // A stale token other than the held one answers at once, even without a refresh token.
  EXPECT_EQ(refresh("tok-0")["token"], "tok-2");
  EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(RefreshTest, sign_in_and_sign_out_wait_for_a_running_refresh_in_arrival_order) {
  sign_in();
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  server.set_handler([open](const auto& req) {
    if (req.target == "/api/auth/refresh") open.wait();
    return HttpResponse::json(200, R"({"token":"tok-2"})");
  });
  auto refreshed = refresh_async("tok-1");
  ASSERT_TRUE(server.wait_for_requests(1));
  auto set_done = std::make_shared<std::promise<Json>>();
  // Queued while the refresh waits for the service, so it must not run until the refresh finishes.
  auth_store::auth_set_command(env.schedule, state, env.file, sample_auth("tok-new", "ref-new"),
                               [set_done](Json v) { set_done->set_value(v); });
  auto set_answer = set_done->get_future();
  // While the refresh waits for the service, auth_get answers the session as it was.
  EXPECT_EQ(auth_store::auth_get(state)["token"], "tok-1");
  // A 50 ms timeout shows the sign-in is still waiting behind the refresh. Once the gate opens the
  // refresh installs tok-2 first, then the sign-in overwrites it, so tok-new wins in memory and on
  // disk.
  EXPECT_EQ(set_answer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  gate.set_value();
  EXPECT_EQ(refreshed.get()["token"], "tok-2");
  EXPECT_EQ(set_answer.get(), Json({{"ok", true}}));
  EXPECT_EQ(state.copy_session(), sample_auth("tok-new", "ref-new"));
  EXPECT_EQ(on_disk(), sample_auth("tok-new", "ref-new"));

  // Sign-out then sign-in, queued together: signed in.
  std::promise<Json> logout_done, set2_done;
  // The logout base is refused, so nothing is sent, but it still signs out locally; the sign-in
  // queued after it runs second, leaving the user signed in.
  auth_logout_command(env, state, {"https://other.test"},
                      [&](Json v) { logout_done.set_value(v); });
  auth_store::auth_set_command(env.schedule, state, env.file, sample_auth("tok-after"),
                               [&](Json v) { set2_done.set_value(v); });
  EXPECT_EQ(logout_done.get_future().get(), Json({{"ok", true}}));
  EXPECT_EQ(set2_done.get_future().get(), Json({{"ok", true}}));
  EXPECT_EQ(state.copy_session()->token, "tok-after");
}

TEST_F(RefreshTest, session_replaced_during_the_request_drops_the_new_tokens) {
  sign_in();
  server.set_handler([this](const auto&) {
    // Something outside the lock swaps the session while the service answers.
    state.install(sample_auth("tok-x", "ref-x"));
    return HttpResponse::json(200, R"({"token":"tok-2","refreshToken":"ref-2"})");
  });
  // The new tokens are dropped: the swapped-in session stays in memory, and the file still holds
  // the session from before the refresh.
  EXPECT_EQ(refresh("tok-1"), failure("session_changed"));
  EXPECT_EQ(state.copy_session(), sample_auth("tok-x", "ref-x"));
  EXPECT_EQ(on_disk(), sample_auth());
}

TEST_F(RefreshTest, logout_signs_out_locally_and_tells_the_service_only_when_it_may) {
  // Refused API base: signed out, nothing sent.
  sign_in();
  // Logout answers ok even when the base is refused, and the local sign-out also deletes the
  // session file.
  EXPECT_EQ(logout("https://elsewhere.test"), Json({{"ok", true}}));
  EXPECT_FALSE(state.copy_session());
  EXPECT_FALSE(fs::exists(tmp.path() / "auth.bin"));
  // Nobody signed in: nothing sent.
  EXPECT_EQ(logout(), Json({{"ok", true}}));
  EXPECT_EQ(server.request_count(), 0u);

  // The service is told: a limit no busy machine reaches, so the request arrives.
  sign_in();
  // A 30 s limit leaves room for the request to arrive on a slow machine; the 500 answer does not
  // change the ok result.
  env.service.logout_limit = std::chrono::seconds(30);
  server.respond_with(HttpResponse::json(500, "{}"));
  EXPECT_EQ(logout(), Json({{"ok", true}}));
  ASSERT_EQ(server.request_count(), 1u);
  EXPECT_EQ(server.requests()[0].target, "/api/auth/logout");
  EXPECT_EQ(server.requests()[0].body, R"({"refreshToken":"ref-1"})");
  EXPECT_EQ(server.requests()[0].header("X-Movark-Client"), "desktop/1.0.21");

  // A silent service: answered after the time limit, not after the service's
  // 5 s, signed out at once.
  sign_in();
  // With a 300 ms limit, a service delaying 5 s must not hold up the answer; under 4 s is a loose
  // bound on that.
  env.service.logout_limit = std::chrono::milliseconds(300);
  HttpResponse silent = HttpResponse::json(200, "{}");
  silent.delay = std::chrono::seconds(5);
  server.respond_with(silent);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(logout(), Json({{"ok", true}}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_FALSE(state.copy_session());
}

TEST(RefreshArguments, read_by_the_record_rules) {
  // The array form is read by position. RefreshRequest takes one or two elements, the second being
  // staleToken, and LogoutRequest exactly one. Object forms need apiBaseUrl and ignore unknown
  // keys, and null is refused with a type error.
  EXPECT_TRUE(refresh_request_from_value(Json::array({"https://x"})));
  auto two = refresh_request_from_value(Json::array({"https://x", "stale"}));
  ASSERT_TRUE(two);
  EXPECT_EQ(two->staleToken, "stale");
  EXPECT_EQ(refresh_request_from_value(Json::array({"a", "b", "c"})).error(),
            "invalid length 3, expected struct RefreshRequest with 2 elements");
  EXPECT_EQ(refresh_request_from_value(Json{{"staleToken", "s"}}).error(),
            "missing field `apiBaseUrl`");
  EXPECT_EQ(logout_request_from_value(Json::object()).error(), "missing field `apiBaseUrl`");
  EXPECT_EQ(logout_request_from_value(Json::array()).error(),
            "invalid length 0, expected struct LogoutRequest with 1 element");
  EXPECT_EQ(logout_request_from_value(nullptr).error(),
            "invalid type: null, expected struct LogoutRequest");
  EXPECT_TRUE(logout_request_from_value(Json{{"apiBaseUrl", "x"}, {"other", 1}}));
}

// ---------------------------------------------------------------- threads

TEST(SessionTurns, refresh_and_sign_out_answer_while_every_async_worker_is_busy) {
  // Builds the full app with its real commands, so the calls below go through the same invoke path
  // the shell uses.
  auto context = config::build_app_context();
  platform::testing::TestApp t([&](platform::Builder& b) {
    b.runtime_threads(1, 2);  // one async worker, as on a small machine
    ASSERT_TRUE(shell::configure_app(b, *context, std::make_shared<shell::ControlState>(), "",
                                     shell::ShellServices{}));
    b.register_uri_scheme("zozavaza", [](const auto&, auto& r) { r.respond({404, {}, {}}); });
  });
  ASSERT_TRUE(t.start());
  // No refresh token: the refresh turn answers without reaching the service.
  const Json session = Json::parse(auth_store::stored_auth_to_json(sample_auth("tok-1", {})));
  ASSERT_TRUE(t.invoke("main", "auth_set", {{"payload", session}}).ok);

  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  // This task holds the only async worker until the gate opens, so refresh and logout must reach
  // an answer without that worker.
  t.app().runtime().spawn([opened] { opened.wait(); });
  const std::string base =
      "https://" + std::string(build_options::kApiHost) + build_options::kServicePortSuffix;
  // The base uses the build's host and port, so it passes the origin check and the answer depends
  // only on the session.
  auto refresh = t.invoke_async("main", "auth_refresh", {{"payload", {{"apiBaseUrl", base}}}});
  auto logout = t.invoke_async("main", "auth_logout", {{"payload", {{"apiBaseUrl", base}}}});
  // The backend is pumped for up to 30 s. The gate is opened before the assertion, so a failure
  // does not leave the worker blocked during teardown.
  const bool answered = t.backend().pump_until(
      [&] { return refresh->answered && logout->answered; }, std::chrono::seconds(30));
  gate.set_value();
  ASSERT_TRUE(answered);
  EXPECT_EQ(refresh->value["reason"], "no_refresh_token") << refresh->value.dump();
  EXPECT_EQ(logout->value, Json({{"ok", true}}));
  // auth_get answers null after the logout, so the session was cleared.
  EXPECT_TRUE(t.invoke("main", "auth_get").value.is_null());
}

}  // namespace
