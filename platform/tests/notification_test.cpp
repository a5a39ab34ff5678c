/*
 * Checks the notification plugin through a TestApp on the in-memory backend. Its commands are
 * invoked as main from a page on a custom scheme, and shown notifications land in the backend's
 * list. A last test checks the markup built for a notification body.
 */
#include "platform/plugins/notification.h"

#include <gtest/gtest.h>

#include "platform/os/notification_text.h"
#include "platform/testing/memory_backend.h"

using platform::Json;
using platform::testing::TestApp;

namespace {

// The page origin for every call; make_app registers its scheme.
const char* kPage = "own://localhost/index.html";

TestApp make_app() {
  return TestApp([](platform::Builder& b) {
    b.register_uri_scheme(
        "own", [](const platform::SchemeRequest&, platform::SchemeResponder& r) { r.respond({}); });
    platform::Acl acl;
    // Only main is granted the three commands, so the same call made as any other caller is
    // refused.
    for (const char* c : {"is_permission_granted", "request_permission", "notify"})
      acl.grants[std::string("plugin:notification|") + c] = {"main"};
    b.acl(acl);
    b.plugin(platform::plugins::notification());
  });
}

}  // namespace

TEST(NotificationPlugin, permission_is_granted_and_notify_reaches_the_backend) {
  TestApp t = make_app();
  EXPECT_EQ(t.invoke("main", "plugin:notification|is_permission_granted", {}, kPage).value, true);
  EXPECT_EQ(t.invoke("main", "plugin:notification|request_permission", {}, kPage).value, "granted");
  auto out = t.invoke("main", "plugin:notification|notify",
                      Json{{"options", {{"title", "Yeni sipariş"}, {"body", "Panelde"}}}}, kPage);
  ASSERT_TRUE(out.ok) << out.error();
  ASSERT_EQ(t.backend().notifications.size(), 1u);
  EXPECT_EQ(t.backend().notifications[0].title, "Yeni sipariş");
  EXPECT_EQ(t.backend().notifications[0].body, "Panelde");
}

TEST(NotificationPlugin, notify_refuses_malformed_options_without_showing) {
  TestApp t = make_app();
  // The cases are missing options, options that are not an object, a missing title, and a title or
  // body of the wrong type.
  for (const Json& args :
       {Json::object(), Json{{"options", "x"}}, Json{{"options", {{"body", "b"}}}},
        Json{{"options", {{"title", 3}}}}, Json{{"options", {{"title", "t"}, {"body", 1}}}}}) {
    auto out = t.invoke("main", "plugin:notification|notify", args, kPage);
    EXPECT_FALSE(out.ok) << args.dump();
  }
  // No refused call may reach the backend.
  EXPECT_TRUE(t.backend().notifications.empty());
  EXPECT_FALSE(
      t.invoke("widget", "plugin:notification|notify", Json{{"options", {{"title", "t"}}}}, kPage)
          .ok);
}

TEST(NotificationText, the_body_is_escaped_for_the_services_markup) {
  // Only ampersands and angle brackets are escaped. Quotes pass through, and existing entities are
  // escaped again.
  const std::pair<const char*, const char*> cases[] = {
      {"Masa 4 hesap istedi", "Masa 4 hesap istedi"},
      {"Tom & Jerry", "Tom &amp; Jerry"},
      {"<b>kalın</b> <a href=\"https://x.example\">bağlantı</a> <img src=x>",
       "&lt;b&gt;kalın&lt;/b&gt; &lt;a href=\"https://x.example\"&gt;bağlantı&lt;/a&gt; "
       "&lt;img src=x&gt;"},
      {"&amp; zaten", "&amp;amp; zaten"},
      {"'tırnak' \"çift\"", "'tırnak' \"çift\""},
      {"", ""},
  };
  for (const auto& [body, sent] : cases)
    EXPECT_EQ(platform::os::notification_body_markup(body), sent) << body;
}
