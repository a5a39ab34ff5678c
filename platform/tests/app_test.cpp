#include <gtest/gtest.h>

#include "platform/testing/memory_backend.h"

using platform::Acl;
using platform::Json;
using platform::testing::TestApp;

namespace {

const char* kOwnPage = "own://localhost/index.html";

struct Counter {
  int calls = 0;
};

TestApp make_app(Acl acl, std::shared_ptr<Counter> counter) {
  return TestApp([&](platform::Builder& b) {
    b.register_uri_scheme("own", [](const platform::SchemeRequest&, platform::SchemeResponder& r) {
      r.respond({});
    });
    b.acl(acl);
    b.manage(counter);
    b.invoke_handler([](platform::App& app, platform::Invoke& inv) {
      if (inv.command == "ping") {
        ++app.state<Counter>().calls;
        inv.responder.resolve("pong");
        return true;
      }
      if (inv.command == "throws") throw std::runtime_error("body failed");
      if (inv.command == "drops") return true;  // responder dropped unanswered
      if (inv.command == "later") {
        app.runtime().spawn([r = inv.responder] { r.resolve(42); });
        return true;
      }
      return false;
    });
  });
}

Acl grants(std::map<std::string, std::vector<std::string>> g) {
  Acl acl;
  acl.grants = std::move(g);
  return acl;
}

}  // namespace

TEST(Permission, refused_calls_never_reach_the_handler) {
  auto counter = std::make_shared<Counter>();
  TestApp t = make_app(grants({{"ping", {"main"}}}), counter);
  struct Case {
    const char* label;
    const char* url;
    bool admitted;
  } cases[] = {
      {"main", kOwnPage, true},
      {"widget", kOwnPage, false},
      {"Main", kOwnPage, false},
      {"main", "https://evil.example/", false},
      {"main", "own://localhost.evil/", false},
      {"main", "own://localhost:8080/", false},
      {"main", "OWN://localhost/x", true},
      // Same length as the own scheme: only the scheme itself tells them apart.
      {"main", "abc://localhost/", false},
      {"main", "owm://localhost/index.html", false},
  };
  for (const auto& c : cases) {
    int before = counter->calls;
    auto out = t.invoke(c.label, "ping", Json::object(), c.url);
    EXPECT_EQ(out.ok, c.admitted) << c.label << " " << c.url;
    EXPECT_EQ(counter->calls - before, c.admitted ? 1 : 0);
    if (!c.admitted) {
      EXPECT_EQ(out.error(), "Command ping not allowed by ACL");
    }
  }
}

TEST(Permission, own_commands_pass_without_grant_only_in_open_mode) {
  Acl open;
  open.mode = Acl::Mode::OwnCommandsOpen;
  TestApp t = make_app(open, std::make_shared<Counter>());
  EXPECT_TRUE(t.invoke("any", "ping", Json::object(), kOwnPage).ok);
  EXPECT_FALSE(t.invoke("any", "ping", Json::object(), "https://x.example/").ok);
  // Framework commands still need a grant.
  EXPECT_EQ(t.invoke("any", "plugin:window|minimize", Json::object(), kOwnPage).error(),
            "Command plugin:window|minimize not allowed by ACL");
}

TEST(Invoke, every_call_gets_exactly_one_answer) {
  Acl acl = grants({{"ping", {"main"}}, {"throws", {"main"}}, {"drops", {"main"}},
                    {"later", {"main"}}, {"unknown", {"main"}}});
  TestApp t = make_app(acl, std::make_shared<Counter>());
  EXPECT_EQ(t.invoke("main", "throws", {}, kOwnPage).error(), "body failed");
  auto dropped = t.invoke("main", "drops", {}, kOwnPage);
  EXPECT_TRUE(dropped.answered);
  EXPECT_FALSE(dropped.ok);
  EXPECT_EQ(t.invoke("main", "unknown", {}, kOwnPage).error(), "Command unknown not found");
  auto later = t.invoke("main", "later", {}, kOwnPage);
  EXPECT_TRUE(later.ok);
  EXPECT_EQ(later.value, 42);
}

TEST(Events, emit_reaches_listeners_of_the_target_window_only) {
  Acl acl = grants({{"plugin:event|listen", {"main", "widget"}},
                    {"plugin:event|emit", {"main", "widget"}},
                    {"plugin:event|emit_to", {"main", "widget"}}});
  TestApp t = make_app(acl, std::make_shared<Counter>());
  ASSERT_TRUE(t.app().create_window({.label = "main", .url = kOwnPage}));
  ASSERT_TRUE(t.app().create_window({.label = "widget", .url = kOwnPage}));
  t.listen("main", "widget:data");
  t.listen("widget", "widget:data");
  EXPECT_TRUE(t.invoke("widget", "plugin:event|emit_to",
                       {{"target", "main"}, {"event", "widget:data"}, {"payload", 1}})
                  .ok);
  t.app().emit("widget:data", 2);
  auto main_events = t.events("main");
  auto widget_events = t.events("widget");
  ASSERT_EQ(main_events.size(), 2u);
  EXPECT_EQ(main_events[0].second, 1);
  EXPECT_EQ(main_events[1].second, 2);
  ASSERT_EQ(widget_events.size(), 1u);
  // A reload drops the page's listeners.
  t.backend().window("main")->options.on_navigation = nullptr;
  t.app().get_window("main")->reload();
  t.app().emit("widget:data", 3);
  EXPECT_EQ(t.events("main").size(), 2u);
}

TEST(Windows, close_can_be_prevented_by_the_event_handler) {
  TestApp t = make_app(Acl{}, std::make_shared<Counter>());
  auto w = t.app().create_window({.label = "main", .url = kOwnPage});
  ASSERT_TRUE(w);
  bool hide_instead = true;
  (*w)->on_window_event([&](platform::Window& win, const platform::WindowEvent& e) {
    if (e.kind == platform::WindowEventKind::CloseRequested && hide_instead) {
      e.close->prevent();
      win.hide();
    }
  });
  EXPECT_TRUE(t.backend().request_close("main"));
  EXPECT_FALSE(t.backend().window("main")->visible);
  hide_instead = false;
  EXPECT_FALSE(t.backend().request_close("main"));
  EXPECT_EQ(t.app().get_window("main"), nullptr);
  EXPECT_TRUE(t.app().create_window({.label = "dup"}).ok());
  EXPECT_FALSE(t.app().create_window({.label = "dup"}).ok());
}

TEST(Windows, drag_region_double_click_maximises_only_a_window_the_user_may_maximise) {
  Acl acl = grants({{"plugin:window|internal_toggle_maximize", {"main"}},
                    {"plugin:window|toggle_maximize", {"main"}}});
  struct Case {
    bool resizable;
    bool maximizable;
    bool toggles;
  } cases[] = {
      {true, true, true},
      {false, true, false},
      {true, false, false},
      {false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "resizable=" << c.resizable << " maximizable=" << c.maximizable);
    TestApp t = make_app(acl, std::make_shared<Counter>());
    ASSERT_TRUE(t.app().create_window({.label = "main",
                                       .url = kOwnPage,
                                       .resizable = c.resizable,
                                       .maximizable = c.maximizable}));
    auto first = t.invoke("main", "plugin:window|internal_toggle_maximize", {}, kOwnPage);
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(t.backend().window("main")->maximized, c.toggles);
    EXPECT_TRUE(t.invoke("main", "plugin:window|internal_toggle_maximize", {}, kOwnPage).ok);
    EXPECT_FALSE(t.backend().window("main")->maximized);
    // The page's explicit request is the program's own choice and still acts.
    EXPECT_TRUE(t.invoke("main", "plugin:window|toggle_maximize", {}, kOwnPage).ok);
    EXPECT_TRUE(t.backend().window("main")->maximized);
  }
}

TEST(PageRecovery, reloads_and_shows_the_crash_page_when_the_page_ends_again_soon) {
  using std::chrono::seconds;
  // Seconds since the first end, and the answer to each end in turn.
  struct Case {
    const char* name;
    std::vector<std::pair<int, platform::PageRecovery>> ends;
  } cases[] = {
      {"once", {{0, platform::PageRecovery::Reload}}},
      {"twice in a row",
       {{0, platform::PageRecovery::Reload}, {2, platform::PageRecovery::ShowCrashPage}}},
      {"just inside the window",
       {{0, platform::PageRecovery::Reload}, {59, platform::PageRecovery::ShowCrashPage}}},
      {"a minute apart",
       {{0, platform::PageRecovery::Reload}, {60, platform::PageRecovery::Reload}}},
      {"again on the crash page, then long after",
       {{0, platform::PageRecovery::Reload},
        {1, platform::PageRecovery::ShowCrashPage},
        {2, platform::PageRecovery::ShowCrashPage},
        {300, platform::PageRecovery::Reload}}},
  };
  for (const auto& c : cases) {
    platform::PageRecoveryRule rule;
    const auto start = platform::PageRecoveryRule::Clock::time_point(seconds(1000));
    for (const auto& [at, want] : c.ends)
      EXPECT_EQ(rule.process_ended(start + seconds(at)), want) << c.name << " at " << at << " s";
  }
}

TEST(PageRecovery, a_window_whose_page_process_ends_reloads_then_shows_its_crash_page) {
  const std::string crash = "own://localhost/__crashed/index.html";
  TestApp t = make_app(Acl{}, std::make_shared<Counter>());
  ASSERT_TRUE(t.app().create_window({.label = "main", .url = kOwnPage, .crash_page_url = crash}));
  ASSERT_TRUE(t.app().create_window({.label = "plain", .url = kOwnPage}));
  auto& main = *t.backend().window("main");

  // The first end: the page is loaded again.
  t.backend().advance_clock(std::chrono::hours(1));
  t.backend().page_process_ends("main");
  EXPECT_EQ(main.reloads, 1);
  EXPECT_EQ(main.url, kOwnPage);

  // Ended again soon: the built-in page, not another reload.
  t.backend().advance_clock(std::chrono::seconds(3));
  t.backend().page_process_ends("main");
  EXPECT_EQ(main.reloads, 1);
  EXPECT_EQ(main.url, crash);

  // The user reloads from there; an end long after that is a first one again.
  ASSERT_TRUE(t.backend().page_navigates("main", kOwnPage));
  t.backend().advance_clock(std::chrono::minutes(5));
  t.backend().page_process_ends("main");
  EXPECT_EQ(main.reloads, 2);
  EXPECT_EQ(main.url, kOwnPage);

  // A window with no built-in page can only reload; a window gone is left alone.
  auto& plain = *t.backend().window("plain");
  t.backend().page_process_ends("plain");
  t.backend().page_process_ends("plain");
  EXPECT_EQ(plain.reloads, 2);
  EXPECT_EQ(plain.url, kOwnPage);
  EXPECT_FALSE(t.backend().request_close("plain"));
  t.backend().page_process_ends("plain");
  EXPECT_EQ(t.backend().window_record("plain")->reloads, 2);
}

TEST(PageRecovery, a_handler_that_takes_over_leaves_the_page_alone_yet_its_ends_count) {
  const std::string crash = "own://localhost/__crashed/index.html";
  TestApp t = make_app(Acl{}, std::make_shared<Counter>());
  auto window = t.app().create_window({.label = "main", .url = kOwnPage, .crash_page_url = crash});
  ASSERT_TRUE(window);
  bool take_over = true;
  int asked = 0;
  (*window)->on_page_process_ended([&](platform::Window&) {
    ++asked;
    return take_over;
  });
  auto& main = *t.backend().window("main");

  t.backend().advance_clock(std::chrono::hours(1));
  t.backend().page_process_ends("main");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(main.reloads, 0);
  EXPECT_EQ(main.url, kOwnPage);

  // Handed back soon after: the end taken over was the first, so this is "again".
  take_over = false;
  t.backend().advance_clock(std::chrono::seconds(3));
  t.backend().page_process_ends("main");
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(main.reloads, 0);
  EXPECT_EQ(main.url, crash);
}
