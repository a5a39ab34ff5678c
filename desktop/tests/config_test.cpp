#include <gtest/gtest.h>

#include <set>

#include "build_options.h"
#include "desktop/config/app_context.h"
#include "desktop/config/embedded_asset_store.h"
#include "platform/testing/memory_backend.h"

using movark::config::build_app_context;
using movark::config::connect_sources;
using platform::Json;

namespace {

const char* kOwn = "zozavaza://localhost/index.html";

// An app with the program's grants whose handler answers every name it is given.
platform::testing::TestApp app_with_grants(std::shared_ptr<std::set<std::string>> reached) {
  auto context = build_app_context();
  auto acl = movark::config::to_platform_acl(context->command_grants);
  return platform::testing::TestApp([&](platform::Builder& b) {
    b.register_uri_scheme("zozavaza", [](const auto&, auto& r) { r.respond({}); });
    b.acl(acl);
    b.invoke_handler([reached](platform::App&, platform::Invoke& inv) {
      reached->insert(inv.command);
      inv.responder.resolve(nullptr);
      return true;
    });
  });
}

}  // namespace

TEST(CommandGrants, window_label_command_and_page_decide_admission) {
  auto reached = std::make_shared<std::set<std::string>>();
  auto t = app_with_grants(reached);
  ASSERT_TRUE(t.app().create_window({.label = "main", .url = kOwn}));
  ASSERT_TRUE(
      t.app().create_window({.label = "widget", .url = "zozavaza://localhost/widget.html"}));
  ASSERT_TRUE(t.app().create_window({.label = "Main", .url = kOwn}));

  const std::vector<std::string> main_own = {"app_platform",
                                             "app_set_badge",
                                             "app_set_zoom",
                                             "app_version",
                                             "auth_get",
                                             "auth_logout",
                                             "auth_refresh",
                                             "auth_set",
                                             "desktop_update_check",
                                             "desktop_update_download",
                                             "desktop_update_install",
                                             "device_label",
                                             "release_control_apply",
                                             "shell_open_external",
                                             "tray_set_labels",
                                             "ui_patch_activate",
                                             "ui_patch_confirm",
                                             "ui_patch_log",
                                             "ui_patch_prepare",
                                             "ui_patch_put_object",
                                             "ui_patch_rollback",
                                             "ui_patch_status",
                                             "widget_toggle"};
  const std::vector<std::string> widget_own = {"widget_hide", "widget_open_main",
                                               "widget_set_pinned", "widget_status"};
  const std::vector<std::string> both_framework = {"plugin:event|emit", "plugin:event|emit_to",
                                                   "plugin:event|listen", "plugin:event|unlisten",
                                                   "plugin:window|start_dragging"};
  const std::vector<std::string> main_framework = {"plugin:window|minimize",
                                                   "plugin:window|toggle_maximize",
                                                   "plugin:window|internal_toggle_maximize",
                                                   "plugin:window|is_maximized",
                                                   "plugin:window|close",
                                                   "plugin:notification|is_permission_granted",
                                                   "plugin:notification|request_permission",
                                                   "plugin:notification|notify",
                                                   "plugin:process|restart"};
  EXPECT_EQ(main_own.size(), 23u);
  EXPECT_EQ(main_framework.size() + both_framework.size(), 14u);

  struct Case {
    std::string label, command, url;
    bool admitted;
  };
  std::vector<Case> cases;
  auto add = [&](const std::vector<std::string>& names, const char* label, bool admitted,
                 const char* url = nullptr) {
    for (const auto& n : names) cases.push_back({label, n, url ? url : kOwn, admitted});
  };
  add(main_own, "main", true);
  add(main_own, "widget", false);
  add(widget_own, "widget", true);
  add(widget_own, "main", false);
  add(main_framework, "main", true);
  add(main_framework, "widget", false);
  add(both_framework, "main", true);
  add(both_framework, "widget", true);
  add({"auth_clear", "no_such_command", "plugin:window|set_title", "plugin:updater|check"}, "main",
      false);
  add({"auth_clear"}, "widget", false);
  add(main_own, "Main", false);
  add({"app_version", "plugin:event|listen"}, "main", false, "https://evil.example/index.html");
  add({"app_version"}, "main", false, "http://zozavaza.localhost/index.html");
  // Look-alikes of the own scheme with the same length.
  add({"app_version", "auth_get", "plugin:event|listen"}, "main", false,
      "zozavazb://localhost/index.html");
  add({"widget_status"}, "widget", false, "xozavaza://localhost/widget.html");
  add({"widget_status"}, "widget", false, "https://evil.example/");

  for (const auto& c : cases) {
    reached->clear();
    auto out = t.invoke(c.label, c.command, Json::object(), c.url);
    if (c.admitted) {
      EXPECT_NE(out.error(), "Command " + c.command + " not allowed by ACL")
          << c.label << " " << c.command;
    } else {
      EXPECT_FALSE(out.ok) << c.label << " " << c.command << " " << c.url;
      EXPECT_EQ(out.error(), "Command " + c.command + " not allowed by ACL");
      EXPECT_TRUE(reached->empty()) << "refused call reached the handler: " << c.command;
    }
  }
}

TEST(PermissionManifest, has_an_allow_and_a_deny_for_each_of_28_names) {
  auto manifest = movark::config::app_acl_manifest();
  EXPECT_TRUE(manifest.default_set.empty());
  EXPECT_EQ(manifest.permissions.size(), 56u);
  const auto& allow = manifest.permissions.at("allow-ui-patch-put-object");
  EXPECT_EQ(allow.commands_allow, std::vector<std::string>{"ui_patch_put_object"});
  EXPECT_TRUE(allow.commands_deny.empty());
  const auto& deny = manifest.permissions.at("deny-auth-clear");
  EXPECT_EQ(deny.commands_deny, std::vector<std::string>{"auth_clear"});
  EXPECT_EQ(movark::config::resolved_command_grants().size(), 41u);
}

TEST(AppConfig, carries_identity_policies_and_updater_settings) {
  auto context = build_app_context();
  const auto& c = context->config;
  EXPECT_EQ(c.product_name, "Movark");
  EXPECT_EQ(c.version, "1.0.21");
  EXPECT_EQ(c.identifier, "com.movark.desktop");
  EXPECT_TRUE(c.windows.empty());
  const std::string site = build_options::kSiteHost;
  const std::string port = build_options::kServicePortSuffix;
  EXPECT_EQ(c.csp.substr(0, 63), "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe");
  EXPECT_NE(c.csp.find("connect-src 'self' https://" + site + port + " https://*." + site + port +
                       " wss://" + site + port + " wss://*." + site + port + ";"),
            std::string::npos);
  EXPECT_NE(
      c.csp.find("; frame-src 'none'; object-src 'none'; base-uri 'self'; form-action 'self'"),
      std::string::npos);
  // The development policy adds exactly six sources.
  EXPECT_NE(c.dev_csp.find("data: http://localhost:* http://127.0.0.1:* https://" + site),
            std::string::npos);
  EXPECT_NE(
      c.dev_csp.find("connect-src 'self' http://localhost:* http://127.0.0.1:* ws://localhost:* "
                     "ws://127.0.0.1:* https://"),
      std::string::npos);
  EXPECT_EQ(c.dev_csp.size(), c.csp.size() + std::string(" http://localhost:* http://127.0.0.1:*"
                                                         " http://localhost:* http://127.0.0.1:*"
                                                         " ws://localhost:* ws://127.0.0.1:*")
                                                 .size());
  const Json& updater = c.plugins.at("updater");
  EXPECT_EQ(updater.dump().substr(0, 14), "{\"endpoints\":[");
  EXPECT_EQ(updater["endpoints"][0], "https://" + site + port + "/downloads/masaustu/latest.json");
  EXPECT_EQ(updater["windows"]["installMode"], "quiet");
  EXPECT_EQ(updater["pubkey"].get<std::string>().size(), 152u);
  EXPECT_EQ(context->package_info.version.patch, 21u);
  ASSERT_TRUE(context->assets);
  EXPECT_TRUE(context->assets->get("/index.html").has_value());
  // Pages always get the production policy, never the development one.
  EXPECT_EQ(context->assets->csp(), c.csp);
  const auto& icon = context->default_window_icon;
  ASSERT_EQ(icon.rgba.size(), 1024u);
  for (size_t i = 3; i < icon.rgba.size(); i += 4) EXPECT_EQ(icon.rgba[i], 0xFF);
}

TEST(AppConfig, connect_src_names_every_api_host_the_site_wildcard_does_not_cover) {
  const std::vector<std::string> site_only = {"'self'", "https://movark.com.tr",
                                              "https://*.movark.com.tr", "wss://movark.com.tr",
                                              "wss://*.movark.com.tr"};
  struct Case {
    const char* api;
    bool named;
  } cases[] = {
      {"movark.com.tr", false},
      {"api.movark.com.tr", false},
      {"a.movark.com.tr", false},
      {"x.io", true},  // shorter than the site
      {"api.example.com", true},
      {"xmovark.com.tr", true},  // ends in the site's name, not below it
      {"movark.com.tr.evil", true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> expected = site_only;
    if (c.named) expected.insert(expected.begin() + 1, std::string("https://") + c.api);
    EXPECT_EQ(connect_sources("movark.com.tr", c.api), expected) << c.api;
  }
}
