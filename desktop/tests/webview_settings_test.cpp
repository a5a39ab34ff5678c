#include <gtest/gtest.h>

#include "desktop/src/main/webview_settings.h"
#include "platform/testing/memory_backend.h"

using movark::shell::apply_webview_settings;
using movark::shell::on_permission_requested;
using platform::PermissionDecision;
using platform::PermissionKind;

TEST(WebviewSettings, clipboard_and_camera_are_granted_only_to_the_programs_own_pages) {
  struct Case {
    PermissionKind kind;
    const char* url;
    PermissionDecision decision;
  } cases[] = {
      {PermissionKind::ClipboardRead, "zozavaza://localhost/index.html", PermissionDecision::Allow},
      {PermissionKind::ClipboardRead, "zozavaza://localhost", PermissionDecision::Allow},
      // Never served by the program on this platform: no clipboard.
      {PermissionKind::ClipboardRead, "https://zozavaza.localhost/", PermissionDecision::Default},
      {PermissionKind::ClipboardRead, "http://localhost:8890/", PermissionDecision::Default},
      {PermissionKind::ClipboardRead, "zozavaza://localhost.evil/", PermissionDecision::Default},
      {PermissionKind::ClipboardRead, "zozavazb://localhost/index.html",
       PermissionDecision::Default},
      {PermissionKind::ClipboardRead, "https://evil.example/", PermissionDecision::Default},
      {PermissionKind::Notification, "zozavaza://localhost/index.html",
       PermissionDecision::Default},
      // The camera of the QR sign-in: own pages only, every other page refused outright.
      {PermissionKind::UserMedia, "zozavaza://localhost/index.html", PermissionDecision::Allow},
      {PermissionKind::UserMedia, "https://zozavaza.localhost/", PermissionDecision::Deny},
      {PermissionKind::UserMedia, "https://evil.example/", PermissionDecision::Deny},
      {PermissionKind::UserMedia, "zozavaza://localhost.evil/", PermissionDecision::Deny},
      {PermissionKind::UserMedia, "zozavazb://localhost/index.html", PermissionDecision::Deny},
  };
  for (const auto& c : cases) EXPECT_EQ(on_permission_requested(c.kind, c.url), c.decision) << c.url;
}

TEST(WebviewSettings, applied_after_the_caller_returns_and_failures_only_reported) {
  auto sink = std::make_shared<platform::os::CapturingSink>();
  platform::testing::TestApp t([&](platform::Builder& b) { b.error_sink(sink); });
  ASSERT_TRUE(t.app().create_window({.label = "main", .url = "zozavaza://localhost/index.html"}));
  apply_webview_settings(t.app(), "main");
  EXPECT_TRUE(t.backend().window("main")->context_menu_enabled);  // queued, not yet applied
  t.backend().pump();
  auto* w = t.backend().window("main");
  EXPECT_FALSE(w->context_menu_enabled);
  EXPECT_FALSE(w->accelerator_keys_enabled);
  ASSERT_TRUE(w->permission_handler);
  EXPECT_TRUE(sink->lines().empty());

  // A failing step is reported and the others still apply.
  ASSERT_TRUE(t.app().create_window({.label = "widget", .url = "zozavaza://localhost/widget.html"}));
  t.backend().faults.accelerator_keys = "not offered";
  apply_webview_settings(t.app(), "widget");
  t.backend().pump();
  EXPECT_EQ(sink->lines(), std::vector<std::string>{"[webview-settings] kısayollar kapatılamadı: not offered"});
  EXPECT_FALSE(t.backend().window("widget")->context_menu_enabled);
  EXPECT_TRUE(t.backend().window("widget")->permission_handler);
}

TEST(WebviewSettings, the_window_answers_camera_requests_by_the_page_it_shows) {
  platform::testing::TestApp t([](platform::Builder&) {});
  ASSERT_TRUE(t.app().create_window({.label = "main", .url = "zozavaza://localhost/index.html"}));
  apply_webview_settings(t.app(), "main");
  t.backend().pump();
  auto& b = t.backend();
  EXPECT_EQ(b.page_asks_permission("main", PermissionKind::UserMedia), PermissionDecision::Allow);
  b.window("main")->url = "https://evil.example/qr";
  EXPECT_EQ(b.page_asks_permission("main", PermissionKind::UserMedia), PermissionDecision::Deny);
  const auto& asked = b.window("main")->permissions_asked;
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].url, "zozavaza://localhost/index.html");
  EXPECT_EQ(asked[0].decision, PermissionDecision::Allow);
  EXPECT_EQ(asked[1].url, "https://evil.example/qr");
  EXPECT_EQ(asked[1].decision, PermissionDecision::Deny);
}

TEST(WebviewSettings, a_foreign_frame_inside_the_own_page_gets_neither_camera_nor_clipboard) {
  platform::testing::TestApp t([](platform::Builder&) {});
  ASSERT_TRUE(t.app().create_window({.label = "main", .url = "zozavaza://localhost/index.html"}));
  apply_webview_settings(t.app(), "main");
  t.backend().pump();
  auto& b = t.backend();
  // "": a backend that cannot prove which frame asked.
  for (const char* frame : {"http://zozavaza.localhost:8123/frame.html", ""}) {
    EXPECT_EQ(b.page_asks_permission("main", PermissionKind::UserMedia, frame),
              PermissionDecision::Deny)
        << frame;
    EXPECT_NE(b.page_asks_permission("main", PermissionKind::ClipboardRead, frame),
              PermissionDecision::Allow)
        << frame;
  }
  EXPECT_EQ(b.page_asks_permission("main", PermissionKind::ClipboardRead),
            PermissionDecision::Allow);
}
