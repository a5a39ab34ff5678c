#include "desktop/src/main/dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>

#include "desktop/src/common/args.h"
#include "desktop/src/main/badge_icons.h"
#include "desktop/src/main/run_app.h"
#include "desktop/tests/support/shell_app.h"
#include "platform/testing/memory_backend.h"
#include "platform/testing/temp_files.h"

using namespace movark::common;
using namespace movark::shell;
using platform::Json;

namespace {

const char* kOwnPage = "zozavaza://localhost/index.html";

// The program, started: set-up has run.
struct Shell : movark::testing::ShellApp {
  Shell() {
    if (!t.start()) throw std::runtime_error("set-up failed");
  }
};

// One call straight into a dispatcher, as the framework would hand it over.
struct DirectCall {
  std::shared_ptr<platform::testing::InvokeOutcome> outcome =
      std::make_shared<platform::testing::InvokeOutcome>();
  std::shared_ptr<std::atomic<int>> answers = std::make_shared<std::atomic<int>>(0);
  platform::Invoke call;

  DirectCall(platform::App& app, std::string command, Json args, bool bytes = false) {
    call.command = std::move(command);
    call.args = std::move(args);
    call.bytes_payload = bytes;
    call.window_label = "main";
    call.page_url = kOwnPage;
    call.responder =
        platform::Responder(app, call.command, [o = outcome, n = answers](bool ok, const Json& v) {
          ++*n;
          o->answered = true;
          o->ok = ok;
          o->value = v;
        });
  }
};

}  // namespace

TEST(Dispatcher, argument_errors_name_the_key_and_the_command_and_change_nothing) {
  Shell s;
  ASSERT_TRUE(s.t.invoke("main", "app_set_badge", {{"payload", 5}}).ok);
  const auto five = s.t.backend().window("main")->overlay_icon;
  ASSERT_TRUE(five);

  const std::string prefix = "invalid args `payload` for command `app_set_badge`: ";
  struct Case {
    Json args;
    std::string reason;
  } cases[] = {
      {{{"payload", 3.5}},
       "invalid type: floating-point number `3.5`, expected a non-negative integer"},
      {{{"payload", -1}}, "invalid type: negative integer `-1`, expected a non-negative integer"},
      {{{"payload", "3"}}, "invalid type: string \"3\", expected a non-negative integer"},
      {{{"payload", nullptr}}, "invalid type: null, expected a non-negative integer"},
      {{{"payload", true}}, "invalid type: boolean `true`, expected a non-negative integer"},
      {{{"payload", 1e30}},
       "invalid type: floating-point number `1e+30`, expected a non-negative integer"},
      {Json::object(), "command app_set_badge missing required key payload"},
      {{{"Payload", 3}}, "command app_set_badge missing required key payload"},
      {Json::array({3}), "command app_set_badge missing required key payload"},
  };
  for (const auto& c : cases) {
    auto out = s.t.invoke("main", "app_set_badge", c.args);
    EXPECT_FALSE(out.ok) << c.args.dump();
    EXPECT_EQ(out.error(), prefix + c.reason) << c.args.dump();
    EXPECT_EQ(s.t.backend().window("main")->overlay_icon, five) << c.args.dump();
  }

  DirectCall bytes(s.t.app(), "app_set_badge", Json::object(), true);
  EXPECT_TRUE(dispatch_command(s.t.app(), bytes.call, ShellServices{s.opener}));
  EXPECT_EQ(bytes.outcome->error(), prefix +
                                        "command app_set_badge expected a value for key payload "
                                        "but the IPC call used a bytes payload");
}

namespace {

// Everything a command could change where the page or the user would see it:
// the files in the data folder, the windows, the opener, the tray and the session.
std::string observable_state(Shell& s) {
  std::ostringstream out;
  auto data = s.t.app().app_data_dir();
  if (data && std::filesystem::exists(*data)) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(*data))
      files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      out << f.lexically_relative(*data).string();
      if (std::filesystem::is_regular_file(f)) out << "=" << movark::testing::read_text(f);
      out << "\n";
    }
  }
  for (const char* label : {"main", "widget"}) {
    auto* w = s.t.backend().window(label);
    if (!w) continue;
    out << label << " url=" << w->url << " visible=" << w->visible << " min=" << w->minimized
        << " focused=" << w->focused << " top=" << w->always_on_top << " zoom=" << w->zoom
        << " badge=" << w->overlay_icon.has_value() << " sent=" << w->page_messages.size()
        << " destroyed=" << w->destroyed << "\n";
  }
  if (auto* tray = s.t.backend().tray()) {
    out << "tray " << tray->spec.tooltip;
    for (const auto& item : tray->spec.menu) out << "|" << item.text << item.enabled;
    out << "\n";
  }
  out << "windows=" << s.t.backend().windows_created.size()
      << " opened=" << s.opener->opened().size() << "\n";
  out << "session=" << s.t.invoke("main", "auth_get").value.dump() << "\n";
  out << "patch=" << s.t.invoke("main", "ui_patch_status").value.dump() << "\n";
  return out.str();
}

}  // namespace

TEST(Dispatcher, every_typed_argument_is_checked_before_its_command_runs) {
  Shell s;
  s.open_widget();
  s.t.backend().pump();
  // `reason` null: the key is missing.
  struct Case {
    const char* label;
    const char* command;
    const char* args;
    const char* key;
    const char* reason;
  } cases[] = {
      {"main", "shell_open_external", "{}", "url", nullptr},
      {"main", "shell_open_external", R"({"url":true})", "url",
       "invalid type: boolean `true`, expected a string"},
      {"main", "app_set_badge", "{}", "payload", nullptr},
      {"main", "app_set_badge", R"({"payload":"7"})", "payload",
       R"(invalid type: string "7", expected a non-negative integer)"},
      {"main", "app_set_zoom", "{}", "payload", nullptr},
      {"main", "app_set_zoom", R"({"payload":[1.5]})", "payload",
       "invalid type: sequence, expected a number"},
      {"main", "auth_set", "{}", "payload", nullptr},
      {"main", "auth_set", R"({"payload":"token"})", "payload",
       R"(invalid type: string "token", expected struct StoredAuth)"},
      {"main", "auth_refresh", "{}", "payload", nullptr},
      {"main", "auth_refresh", R"({"payload":1})", "payload",
       "invalid type: integer `1`, expected struct RefreshRequest"},
      {"main", "auth_logout", "{}", "payload", nullptr},
      {"main", "auth_logout", R"({"payload":null})", "payload",
       "invalid type: null, expected struct LogoutRequest"},
      {"main", "ui_patch_log", R"({"message":"m"})", "context", nullptr},
      {"main", "ui_patch_log", R"({"context":"c","message":5})", "message",
       "invalid type: integer `5`, expected a string"},
      {"main", "ui_patch_prepare", R"({"signature":"s"})", "manifest", nullptr},
      {"main", "ui_patch_prepare", R"({"manifest":"{}","signature":false})", "signature",
       "invalid type: boolean `false`, expected a string"},
      {"main", "ui_patch_put_object", R"({"data":"YWJj"})", "sha256", nullptr},
      {"main", "ui_patch_put_object",
       R"({"sha256":"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad","data":{}})",
       "data", "invalid type: map, expected a string"},
      {"main", "ui_patch_activate", R"({"manifest":"{}"})", "signature", nullptr},
      {"main", "ui_patch_activate", R"({"manifest":1.5,"signature":"s"})", "manifest",
       "invalid type: floating-point number `1.5`, expected a string"},
      {"main", "release_control_apply", R"({"control":"{}"})", "signature", nullptr},
      {"main", "release_control_apply", R"({"control":null,"signature":"s"})", "control",
       "invalid type: null, expected a string"},
      {"main", "tray_set_labels", "{}", "payload", nullptr},
      {"main", "tray_set_labels", R"({"payload":[]})", "payload",
       "invalid type: sequence, expected struct TrayUpdate"},
      {"main", "desktop_update_download", "{}", "onEvent", nullptr},
      {"main", "desktop_update_download", R"({"onEvent":3})", "onEvent",
       "invalid type: integer `3`, expected a channel reference"},
      {"widget", "widget_set_pinned", "{}", "payload", nullptr},
      {"widget", "widget_set_pinned", R"({"payload":"true"})", "payload",
       R"(invalid type: string "true", expected a boolean)"},
      {"widget", "widget_set_pinned", R"({"payload":1})", "payload",
       "invalid type: integer `1`, expected a boolean"},
      {"widget", "widget_open_main", "{}", "payload", nullptr},
      {"widget", "widget_open_main", R"({"payload":["/orders"]})", "payload",
       "invalid type: sequence, expected a string"},
  };
  for (const auto& c : cases) {
    const std::string command = c.command, key = c.key;
    const std::string reason =
        c.reason ? c.reason : "command " + command + " missing required key " + key;
    const std::string before = observable_state(s);
    auto out = s.t.invoke(c.label, command, Json::parse(c.args));
    s.t.backend().pump();
    EXPECT_FALSE(out.ok) << command << " " << c.args;
    EXPECT_EQ(out.error(), "invalid args `" + key + "` for command `" + command + "`: " + reason)
        << c.args;
    EXPECT_EQ(observable_state(s), before) << command << " " << c.args;
  }
}

TEST(Dispatcher, open_external_reads_its_url_under_the_key_url_only) {
  Shell s;
  auto out = s.t.invoke("main", "shell_open_external", {{"payload", "https://wa.me/1"}});
  EXPECT_EQ(out.error(),
            "invalid args `url` for command `shell_open_external`: "
            "command shell_open_external missing required key url");
  auto wrong_type = s.t.invoke("main", "shell_open_external", {{"url", 5}});
  EXPECT_EQ(wrong_type.error(),
            "invalid args `url` for command `shell_open_external`: invalid type: integer `5`, "
            "expected a string");
  EXPECT_TRUE(s.opener->opened().empty());
}

TEST(Dispatcher, argument_readers_follow_the_type_rules) {
  auto call = [](Json value) {
    platform::Invoke inv;
    inv.command.push_back('c');  // not `= "c"`: GCC 12 misreads that as an oversized copy
    inv.args = Json{{"k", std::move(value)}};
    return inv;
  };
  EXPECT_EQ(*arg_u64(call(Json(UINT64_MAX)), "k"), UINT64_MAX);
  EXPECT_EQ(*arg_u64(call(0), "k"), 0u);
  EXPECT_FALSE(arg_u64(call(Json::parse("18446744073709551616")), "k"));  // 2^64
  EXPECT_FALSE(arg_u64(call(Json::parse("3.0")), "k"));
  EXPECT_EQ(*arg_number(call(1), "k"), 1.0);
  EXPECT_EQ(*arg_number(call(-2.5), "k"), -2.5);
  EXPECT_FALSE(arg_number(call("1"), "k"));
  EXPECT_TRUE(*arg_bool(call(true), "k"));
  EXPECT_EQ(arg_bool(call(0), "k").error(),
            "invalid args `k` for command `c`: invalid type: integer `0`, expected a boolean");
  EXPECT_EQ(*arg_text(call(""), "k"), "");
  EXPECT_FALSE(arg_text(call(nullptr), "k"));
  EXPECT_FALSE(arg_text(call(Json::array({"a"})), "k"));
}

TEST(Dispatcher, names_match_exactly_and_unknown_names_are_handed_back) {
  Shell s;
  for (const char* name : {"App_version", "app_version ", "appversion", "auth_clear", ""}) {
    DirectCall c(s.t.app(), name, Json::object());
    EXPECT_FALSE(dispatch_command(s.t.app(), c.call, ShellServices{s.opener})) << name;
    EXPECT_FALSE(c.outcome->answered) << name;
  }
  auto version = s.t.invoke("main", "app_version");
  EXPECT_TRUE(version.ok);
  EXPECT_EQ(version.value, Json("1.0.21"));
  EXPECT_EQ(s.t.invoke("main", "app_platform").value, Json("windows"));
  // Members the command does not take are not looked at.
  EXPECT_EQ(s.t.invoke("main", "app_version", {{"payload", 1}}).value, Json("1.0.21"));
}

TEST(Dispatcher, tasks_run_on_the_run_time_and_every_call_gets_one_answer) {
  Shell s;
  static std::atomic<int> bodies{0};
  static std::thread::id body_thread;
  bodies = 0;
  const CommandRow table[] = {
      {"slow_echo", Runs::Task,
       [](const CommandContext&, platform::Invoke& call) -> platform::Result<CommandBody> {
         auto n = arg_u64(call, "payload");
         if (!n) return platform::make_error(n.error());
         return CommandBody([n = *n]() -> platform::Result<Json> {
           ++bodies;
           body_thread = std::this_thread::get_id();
           std::this_thread::sleep_for(std::chrono::milliseconds(n));
           return Json(n);
         });
       }},
      {"fails", Runs::Task,
       [](const CommandContext&, platform::Invoke&) -> platform::Result<CommandBody> {
         return CommandBody(
             []() -> platform::Result<Json> { throw std::runtime_error("disk gone"); });
       }},
      {"inline_error", Runs::Inline,
       [](const CommandContext&, platform::Invoke&) -> platform::Result<CommandBody> {
         return CommandBody(
             []() -> platform::Result<Json> { return platform::make_error("hata: x"); });
       }},
  };
  ShellServices services{s.opener};
  CommandContext context{s.t.app(), services};

  DirectCall bad(s.t.app(), "slow_echo", {{"payload", "x"}});
  ASSERT_TRUE(dispatch_with(table, context, bad.call));
  EXPECT_TRUE(bad.outcome->answered);  // argument errors answer before the body would start
  EXPECT_EQ(bad.outcome->error(),
            "invalid args `payload` for command `slow_echo`: invalid type: string \"x\", expected "
            "a non-negative integer");

  DirectCall slow(s.t.app(), "slow_echo", {{"payload", 60}});
  DirectCall fast(s.t.app(), "slow_echo", {{"payload", 0}});
  DirectCall failing(s.t.app(), "fails", Json::object());
  ASSERT_TRUE(dispatch_with(table, context, slow.call));
  ASSERT_TRUE(dispatch_with(table, context, fast.call));
  ASSERT_TRUE(dispatch_with(table, context, failing.call));
  EXPECT_FALSE(slow.outcome->answered);  // started, not waited for
  ASSERT_TRUE(s.t.backend().pump_until([&] {
    return slow.outcome->answered && fast.outcome->answered && failing.outcome->answered;
  }));
  EXPECT_EQ(slow.outcome->value, 60);
  EXPECT_EQ(fast.outcome->value, 0);
  EXPECT_EQ(failing.outcome->error(), "disk gone");
  EXPECT_EQ(bodies.load(), 2);
  EXPECT_NE(body_thread, std::this_thread::get_id());

  DirectCall inline_error(s.t.app(), "inline_error", Json::object());
  ASSERT_TRUE(dispatch_with(table, context, inline_error.call));
  EXPECT_EQ(inline_error.outcome->error(), "hata: x");

  s.t.backend().pump();
  for (auto* c : {&bad, &slow, &fast, &failing, &inline_error}) EXPECT_EQ(c->answers->load(), 1);
}

TEST(Dispatcher, ok_reply_is_one_compact_member) {
  EXPECT_EQ(movark::shell::write_ok_reply(true).dump(), R"({"ok":true})");
  EXPECT_EQ(movark::shell::write_ok_reply(false).dump(), R"({"ok":false})");
}
