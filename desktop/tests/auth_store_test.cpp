#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>

#include "desktop/src/auth_refresh/commands.h"
#include "desktop/src/auth_store/auth_file.h"
#include "desktop/src/auth_store/commands.h"
#include "desktop/src/auth_store/records.h"
#include "desktop/tests/support/session_sample.h"
#include "desktop/tests/support/shell_app.h"
#include "platform/core/runtime.h"
#include "platform/testing/temp_files.h"

namespace fs = std::filesystem;
using namespace movark;
using namespace movark::auth_store;
using movark::testing::read_text;
using movark::testing::sample_auth;
using movark::testing::TempDir;
using movark::testing::write_text;
using platform::Json;

namespace {

// ---------------------------------------------------------------- records

TEST(StoredRecords, reads_object_and_array_forms_by_the_field_rules) {
  struct Case {
    const char* json;
    const char* error;  // empty: reads
  };
  const Case cases[] = {
      {R"({"id":"u1","name":"A","email":"e","role":"admin"})", ""},
      {R"({"_id":"u1","name":"A","email":"e","role":"admin","extra":{"deep":[1,2]}})", ""},
      // A key that names no field is skipped whatever it holds, repeats included.
      {R"({"id":"u1","x":1,"name":"A","email":"e","role":"admin","x":{"y":1,"y":2}})", ""},
      {R"({"id":"u1","_id":"u2","name":"A","email":"e","role":"admin"})", "duplicate field `id`"},
      {R"({"id":"u1","id":"u2","name":"A","email":"e","role":"admin"})", "duplicate field `id`"},
      {R"({"id":"u1","name":"A","email":"e","role":"admin","isActive":null})",
       "invalid type: null, expected a boolean"},
      {R"({"id":"u1","name":"A","email":"e","role":"admin","createdAt":null})",
       "invalid type: null, expected a string"},
      {R"({"id":"u1","name":"A","role":"admin"})", "missing field `email`"},
      {R"({"id":5,"name":"A","email":"e","role":"admin"})",
       "invalid type: integer `5`, expected a string"},
      {R"({"id":"u1","name":"A","email":"e","role":"admin","extraRoles":["x",1]})",
       "invalid type: integer `1`, expected a string"},
      {R"(["u1","Ada","ada",null,"admin"])", ""},
      {R"(["u1","Ada","ada",null])",
       "invalid length 4, expected struct StoredUser with 9 elements"},
      {R"(["u1","Ada","ada",null,"admin",null,true,null,"",1])",
       "invalid length 10, expected struct StoredUser with 9 elements"},
      {R"("u1")", "invalid type: string \"u1\", expected struct StoredUser"},
      {R"({"id":"u1","name":"A","email":"e","role":"admin"} x)", "*"},
      {"", "*"},
  };
  for (const Case& c : cases) {
    auto u = stored_user_from_json(std::string_view(c.json));
    if (std::string(c.error).empty()) {
      EXPECT_TRUE(u) << c.json << ": " << u.error();
    } else {
      ASSERT_FALSE(u) << c.json;
      if (std::string(c.error) != "*") {
        EXPECT_EQ(u.error(), c.error) << c.json;
      }
    }
  }
}

TEST(StoredRecords, missing_keys_take_their_defaults_and_unknown_keys_are_lost_on_write) {
  auto u = stored_user_from_json(std::string_view(R"(["u1","Ada","ada",null,"admin"])"));
  ASSERT_TRUE(u);
  EXPECT_FALSE(u->phone);
  EXPECT_FALSE(u->extraRoles);
  EXPECT_TRUE(u->isActive);
  EXPECT_EQ(u->createdAt, "");

  auto a = stored_auth_from_json(std::string_view(
      " \n{\"user\":{\"_id\":\"u1\",\"name\":\"Ayşe\",\"email\":\"e\",\"role\":\"admin\",\"x\":1},"
      "\"token\":\"t\\\"q\",\"refreshToken\":null}\t"));
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(stored_auth_to_json(*a),
            R"({"user":{"id":"u1","name":"Ayşe","email":"e","phone":null,"role":"admin",)"
            R"("extraRoles":null,"isActive":true,"avatar":null,"createdAt":""},"token":"t\"q",)"
            R"("refreshToken":null})");

  auto arr = stored_auth_from_json(std::string_view(R"([["u1","A","e",null,"admin"],"t","r"])"));
  ASSERT_TRUE(arr) << arr.error();
  EXPECT_EQ(arr->refreshToken, "r");
  EXPECT_EQ(stored_auth_from_json(std::string_view(R"([["u1","A","e",null,"admin"]])")).error(),
            "invalid length 1, expected struct StoredAuth with 3 elements");
  // Duplicates are caught in nested records read from text too.
  EXPECT_EQ(
      stored_auth_from_json(
          std::string_view(
              R"({"user":{"id":"u1","name":"A","email":"e","role":"admin","role":"x"},"token":"t"})"))
          .error(),
      "duplicate field `role`");
}

TEST(StoredRecords, validity_counts_utf8_bytes_and_tests_every_limit) {
  auto with = [](auto change) {
    StoredAuth a = sample_auth();
    change(a);
    return stored_auth_is_valid(a);
  };
  const std::string two_byte = "ş";
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  EXPECT_TRUE(with([](StoredAuth&) {}));
  EXPECT_TRUE(with([](StoredAuth& a) { a.token = std::string(4096, 't'); }));
  EXPECT_FALSE(with([](StoredAuth& a) { a.token = std::string(4097, 't'); }));
  EXPECT_FALSE(with([](StoredAuth& a) { a.token = " \t\u3000\u00a0"; }));
  EXPECT_TRUE(with([](StoredAuth& a) { a.token = "  t  "; }));
  EXPECT_TRUE(with([](StoredAuth& a) { a.refreshToken = "   "; }));
  EXPECT_FALSE(with([](StoredAuth& a) { a.refreshToken = std::string(4097, 'r'); }));
  EXPECT_TRUE(with([&](StoredAuth& a) { a.user.name = repeat(two_byte, 100); }));
  EXPECT_FALSE(with([&](StoredAuth& a) { a.user.name = repeat(two_byte, 101); }));
  EXPECT_FALSE(with([](StoredAuth& a) { a.user.id = std::string(65, 'i'); }));
  EXPECT_FALSE(with([](StoredAuth& a) { a.user.email = "\u2028"; }));
  EXPECT_FALSE(with([](StoredAuth& a) { a.user.email = std::string(321, 'e'); }));
  EXPECT_FALSE(with([](StoredAuth& a) { a.user.phone = std::string(33, '5'); }));
  EXPECT_FALSE(with([](StoredAuth& a) { a.user.avatar = std::string(2049, 'a'); }));
  EXPECT_FALSE(with([](StoredAuth& a) { a.user.role = "customer"; }));
  EXPECT_FALSE(
      with([](StoredAuth& a) { a.user.extraRoles = std::vector<std::string>(9, "vendor"); }));
  EXPECT_FALSE(with([](StoredAuth& a) { a.user.extraRoles = {{std::string(33, 'x')}}; }));

  struct RoleCase {
    std::string role;
    std::optional<std::vector<std::string>> extra;
    bool allowed;
  };
  const RoleCase roles[] = {
      {"admin", {}, true},       {"vendor", {}, true},
      {"branchAdmin", {}, true}, {"businessAdmin", {}, true},
      {"Admin", {}, false},      {"Admin", {{"vendor"}}, true},
      {"", {{"vendor"}}, true},  {"customer", {{"Vendor"}}, false},
      {"customer", {{}}, false}, {"customer", {{"admin", "vendor"}}, true},
  };
  for (const auto& c : roles) EXPECT_EQ(role_allowed(c.role, c.extra), c.allowed) << c.role;
}

// ---------------------------------------------------------------- auth.bin

class AuthFileTest : public ::testing::Test {
 protected:
  TempDir tmp{"movark-auth"};
  SessionFile file{tmp.path() / "app" / "auth.bin",
                   platform::os::DataProtection(tmp.path() / "keys")};
  fs::path twin() const { return tmp.path() / "app" / "auth.bin.tmp"; }
  void seal_to_disk(std::string_view plain) {
    fs::create_directories(file.path->parent_path());
    write_text(*file.path, file.sealer.protect(plain, kAuthEntropy).value());
  }
};

TEST_F(AuthFileTest, round_trips_a_session_sealed_so_the_tokens_never_lie_in_clear) {
  StoredAuth a = sample_auth("access-token-in-clear", "refresh-token-in-clear");
  ASSERT_TRUE(write_auth_file(file, stored_auth_to_json(a)));  // creates the missing folder
  const std::string bytes = read_text(*file.path);
  EXPECT_EQ(bytes.find("token-in-clear"), std::string::npos);
  EXPECT_EQ(bytes.find("ada@example.com"), std::string::npos);
  struct stat st;
  ASSERT_EQ(::stat(file.path->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(fs::exists(twin()));
  EXPECT_EQ(load_stored_auth(file), a);
}

TEST_F(AuthFileTest, file_outside_the_read_limit_is_left_untouched) {
  fs::create_directories(file.path->parent_path());
  for (std::size_t size : {std::size_t{0}, kAuthFileLimit + 1}) {
    write_text(*file.path, std::string(size, 'x'));
    EXPECT_FALSE(load_stored_auth(file));
    EXPECT_EQ(fs::file_size(*file.path), size);
  }
  // Exactly the limit is read: blanks around the JSON fill it up.
  std::string plain = stored_auth_to_json(sample_auth());
  plain =
      "\n" + plain +
      std::string(kAuthFileLimit - platform::os::DataProtection::kOverhead - plain.size() - 1, ' ');
  seal_to_disk(plain);
  EXPECT_EQ(fs::file_size(*file.path), kAuthFileLimit);
  EXPECT_EQ(load_stored_auth(file), sample_auth());
}

TEST_F(AuthFileTest, content_that_truly_fails_is_deleted_with_its_twin) {
  StoredAuth customer = sample_auth();
  customer.user.role = "customer";
  const std::string good = stored_auth_to_json(sample_auth());
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"sealed under another key",
       [&] {
         platform::os::DataProtection other(tmp.path() / "other-keys");
         fs::create_directories(file.path->parent_path());
         write_text(*file.path, other.protect(good, kAuthEntropy).value());
       }},
      {"sealed with other entropy",
       [&] {
         fs::create_directories(file.path->parent_path());
         write_text(*file.path, file.sealer.protect(good, "com.movark.desktop/auth/v2").value());
       }},
      {"flipped byte",
       [&] {
         seal_to_disk(good);
         std::string b = read_text(*file.path);
         b[b.size() / 2] ^= 0x40;
         write_text(*file.path, b);
       }},
      {"not a sealed blob", [&] { write_text(*file.path, "plain text"); }},
      {"role not admitted", [&] { seal_to_disk(stored_auth_to_json(customer)); }},
      {"text after the JSON", [&] { seal_to_disk(good + "x"); }},
      {"blank plain text", [&] { seal_to_disk("  "); }},
  };
  for (const Case& c : cases) {
    fs::create_directories(file.path->parent_path());
    c.make();
    write_text(twin(), "left over");
    EXPECT_FALSE(load_stored_auth(file)) << c.what;
    EXPECT_FALSE(fs::exists(*file.path)) << c.what;
    EXPECT_FALSE(fs::exists(twin())) << c.what;
  }
}

TEST_F(AuthFileTest, unreadable_key_leaves_the_file_for_a_later_start) {
  seal_to_disk(stored_auth_to_json(sample_auth()));
  const fs::path key = file.sealer.key_path();
  fs::rename(key, tmp.path() / "key.moved");
  fs::create_symlink(tmp.path() / "key.moved", key);
  EXPECT_FALSE(load_stored_auth(file));
  EXPECT_TRUE(fs::exists(*file.path));
  fs::remove(key);
  fs::rename(tmp.path() / "key.moved", key);
  EXPECT_EQ(load_stored_auth(file), sample_auth());
}

TEST_F(AuthFileTest, no_file_means_nobody_and_creates_nothing) {
  EXPECT_FALSE(load_stored_auth(file));
  EXPECT_FALSE(fs::exists(file.path->parent_path()));
  EXPECT_FALSE(delete_auth_file(file));  // a missing file is an error, which callers drop
}

TEST_F(AuthFileTest, leftover_twin_is_ignored_at_start_and_replaced_by_the_next_write) {
  seal_to_disk(stored_auth_to_json(sample_auth()));
  write_text(twin(), "interrupted");
  EXPECT_EQ(load_stored_auth(file), sample_auth());
  ASSERT_TRUE(write_auth_file(file, stored_auth_to_json(sample_auth("tok-2"))));
  EXPECT_FALSE(fs::exists(twin()));
  EXPECT_EQ(load_stored_auth(file)->token, "tok-2");
}

// ---------------------------------------------------------------- commands

Json call(const std::function<void(Reply)>& start) {
  std::promise<Json> answer;
  auto fut = answer.get_future();
  start([&answer](Json v) { answer.set_value(std::move(v)); });
  EXPECT_EQ(fut.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  return fut.get();
}

class SessionCommandsTest : public AuthFileTest {
 protected:
  platform::Runtime runtime{4, 1};
  AuthState state;
  FifoLock::Schedule schedule = [this](std::function<void()> t) { runtime.spawn(std::move(t)); };
  auth_refresh::SessionEnv env() {
    auth_refresh::ServiceConfig service;
    service.api_host = "api.movark.test";
    return {schedule, file, service};
  }
  Json set(StoredAuth a) {
    return call([&](Reply r) { auth_set_command(schedule, state, file, std::move(a), r); });
  }
};

TEST_F(SessionCommandsTest, auth_get_answers_the_session_without_its_refresh_token) {
  EXPECT_EQ(auth_get(state), nullptr);
  EXPECT_EQ(set(sample_auth()), Json({{"ok", true}}));
  Json got = auth_get(state);
  EXPECT_EQ(got["token"], "tok-1");
  EXPECT_EQ(got["user"]["id"], "u1");
  EXPECT_EQ(got["canRefresh"], true);
  EXPECT_EQ(got.dump().find("ref-1"), std::string::npos);
  EXPECT_EQ(state.session_generation.load(), 1u);

  EXPECT_EQ(set(sample_auth("tok-2", std::nullopt)), Json({{"ok", true}}));
  EXPECT_EQ(auth_get(state)["canRefresh"], false);
  EXPECT_EQ(load_stored_auth(file)->token, "tok-2");
}

TEST_F(SessionCommandsTest,
       auth_set_refuses_an_invalid_or_oversized_session_and_keeps_the_old_one) {
  ASSERT_EQ(set(sample_auth()), Json({{"ok", true}}));
  StoredAuth customer = sample_auth("tok-c");
  customer.user.role = "customer";
  EXPECT_EQ(set(customer), Json({{"ok", false}}));

  // Every field within its limit, but escaped control characters blow up the JSON text.
  StoredAuth huge = sample_auth(std::string(4096, '\x01'), std::string(4096, '\x01'));
  huge.user.avatar = std::string(2048, '\x01');
  huge.user.name = std::string(199, '\x01') + "A";
  huge.user.email = std::string(319, '\x01') + "e";
  huge.user.id = std::string(63, '\x01') + "i";
  huge.user.extraRoles = std::vector<std::string>(8, std::string(32, '\x01'));
  huge.user.phone = std::string(32, '\x01');
  ASSERT_TRUE(stored_auth_is_valid(huge));
  ASSERT_FALSE(fits_auth_file(stored_auth_to_json(huge)));
  EXPECT_EQ(set(huge), Json({{"ok", false}}));

  EXPECT_EQ(auth_get(state)["token"], "tok-1");
  EXPECT_EQ(load_stored_auth(file)->token, "tok-1");
  EXPECT_EQ(state.session_generation.load(), 1u);
}

TEST_F(SessionCommandsTest, commands_take_the_lock_in_arrival_order) {
  // Sign-in immediately followed by sign-out: signed out, nothing on disk.
  std::promise<Json> set_done, logout_done;
  auth_set_command(schedule, state, file, sample_auth(), [&](Json v) { set_done.set_value(v); });
  auth_refresh::auth_logout_command(env(), state, {"https://elsewhere.test"},
                                    [&](Json v) { logout_done.set_value(v); });
  EXPECT_EQ(set_done.get_future().get(), Json({{"ok", true}}));
  EXPECT_EQ(logout_done.get_future().get(), Json({{"ok", true}}));
  EXPECT_EQ(auth_get(state), nullptr);
  EXPECT_FALSE(fs::exists(*file.path));

  // A long run of alternating calls ends in the state of the last one to arrive.
  std::vector<std::future<Json>> answers;
  for (int i = 0; i < 40; ++i) {
    auto p = std::make_shared<std::promise<Json>>();
    answers.push_back(p->get_future());
    Reply r = [p](Json v) { p->set_value(v); };
    if (i % 2 == 0)
      auth_set_command(schedule, state, file, sample_auth("tok-" + std::to_string(i)), r);
    else
      auth_refresh::auth_logout_command(env(), state, {"x"}, r);
  }
  auth_set_command(schedule, state, file, sample_auth("last"), [](Json) {});
  auth_refresh::auth_logout_command(env(), state, {"x"}, [](Json) {});
  auto final_set = std::make_shared<std::promise<Json>>();
  auth_set_command(schedule, state, file, sample_auth("final"),
                   [final_set](Json v) { final_set->set_value(v); });
  final_set->get_future().wait();
  for (auto& a : answers) a.wait();
  EXPECT_EQ(auth_get(state)["token"], "final");
  EXPECT_EQ(load_stored_auth(file)->token, "final");
}

TEST_F(SessionCommandsTest, waiting_callers_hold_no_worker_and_run_in_arrival_order) {
  // One worker only: callers queued behind the holder must leave it free.
  platform::Runtime one{1, 1};
  FifoLock::Schedule single = [&](std::function<void()> t) { one.spawn(std::move(t)); };
  std::promise<FifoLock::Guard> holder;
  state.auth_lock.lock(single, [&](FifoLock::Guard g) { holder.set_value(std::move(g)); });
  FifoLock::Guard held = holder.get_future().get();

  std::mutex seen_mutex;
  std::vector<int> seen;
  std::promise<void> all_ran;
  for (int i = 0; i < 5; ++i)
    state.auth_lock.lock(single, [&, i](FifoLock::Guard) {
      std::lock_guard<std::mutex> lk(seen_mutex);
      seen.push_back(i);
      if (seen.size() == 5) all_ran.set_value();
    });
  EXPECT_EQ(state.auth_lock.waiting(), 5u);

  std::promise<void> other_work;
  one.spawn([&] { other_work.set_value(); });
  EXPECT_EQ(other_work.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);

  held.release();
  EXPECT_EQ(all_ran.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  std::lock_guard<std::mutex> lk(seen_mutex);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(SessionCommandsTest, start_up_fill_installs_the_stored_session) {
  ASSERT_TRUE(write_auth_file(file, stored_auth_to_json(sample_auth())));
  load_session_at_start(file, state);
  EXPECT_EQ(auth_get(state)["token"], "tok-1");
  EXPECT_EQ(state.session_generation.load(), 0u);
}

TEST(DeviceLabel, names_the_computer_after_the_windows_prefix) {
  using R = platform::Result<std::string>;
  EXPECT_EQ(device_label_from(R(std::string("  desk-01 \t"))), "Windows · desk-01");
  EXPECT_EQ(device_label_from(R(std::string(" \u3000 "))), nullptr);
  EXPECT_EQ(device_label_from(R(std::string(""))), nullptr);
  EXPECT_EQ(device_label_from(R(std::string("bad\xff"))), nullptr);
  EXPECT_EQ(device_label_from(R(platform::make_error("no name"))), nullptr);
  // 60 characters of name: the ten-character prefix and the first 54 of them.
  std::string name;
  for (int i = 0; i < 60; ++i) name += (i < 54 ? "ş" : "z");
  std::string want = "Windows · ";
  for (int i = 0; i < 54; ++i) want += "ş";
  EXPECT_EQ(device_label_from(R(name)), want);
  EXPECT_TRUE(device_label().is_string() || device_label().is_null());
}

// ---------------------------------------------------------------- sealing failures

TEST(SessionSealing, a_key_that_cannot_be_used_logs_once_and_sign_in_still_answers_ok) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& key)> spoil;
  } cases[] = {
      {"wrong size", [](const fs::path& key) { write_text(key, "short"); }},
      {"not a file", [](const fs::path& key) { fs::create_directories(key); }},
  };
  for (const auto& c : cases) {
    movark::testing::ShellApp s;
    ASSERT_TRUE(s.t.start());
    platform::App& app = s.t.app();
    const fs::path data = *app.app_data_dir();
    const fs::path key = data.parent_path() / "data-protection" / "user.key";
    fs::create_directories(key.parent_path());
    c.spoil(key);

    const Json session = Json::parse(stored_auth_to_json(sample_auth()));
    for (int i = 0; i < 2; ++i) {
      auto answer = s.t.invoke("main", "auth_set", {{"payload", session}});
      ASSERT_TRUE(answer.ok) << c.what << ": " << answer.error();
      EXPECT_EQ(answer.value, Json({{"ok", true}})) << c.what;
    }
    EXPECT_EQ(auth_get(app.state<AuthState>())["token"], "tok-1") << c.what;
    EXPECT_FALSE(fs::exists(data / "auth.bin")) << c.what;
    const std::string log = read_text(data / "ui" / "last-error.log");
    EXPECT_EQ(log.rfind("[auth-store] session not saved: key file unreadable: ", 0), 0u)
        << c.what << ": " << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.what << ": " << log;
  }
}

}  // namespace
