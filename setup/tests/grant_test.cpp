// The window grant: exactly the listed framework operations for the window
// "main", the own commands open to the program's own page only.
#include <algorithm>
#include <set>

#include "platform/core/acl.h"
#include "platform/testing/memory_backend.h"
#include "setup/config/command_grants.h"
#include "setup/src/main/setup_main.h"
#include "setup/tests/setup_env.h"

namespace movark::setup::testing {
namespace {

const std::string kOwnPage = "movark-setup://localhost/index.html";

std::set<std::string> listed() {
  std::set<std::string> keys;
  auto add = [&](const std::string& module, std::vector<std::string> commands) {
    for (const auto& c : commands) keys.insert("plugin:" + module + "|" + c);
  };
  add("app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
              "supports_multiple_windows", "version", "platform_version"});
  add("event", {"emit", "emit_to", "listen", "unlisten"});
  add("image", {"from_bytes", "from_path", "new", "rgba", "size"});
  add("menu", {"append",
               "create_default",
               "get",
               "insert",
               "is_checked",
               "is_enabled",
               "items",
               "new",
               "popup",
               "prepend",
               "remove",
               "remove_at",
               "set_accelerator",
               "set_as_app_menu",
               "set_as_help_menu_for_nsapp",
               "set_as_window_menu",
               "set_as_windows_menu_for_nsapp",
               "set_checked",
               "set_enabled",
               "set_icon",
               "set_text",
               "text"});
  add("path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
               "resolve_directory"});
  add("resources", {"close"});
  add("tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
               "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
               "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"});
  add("webview",
      {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"});
  add("window", {"activity_name",
                 "available_monitors",
                 "close",
                 "current_monitor",
                 "cursor_position",
                 "get_all_windows",
                 "inner_position",
                 "inner_size",
                 "internal_toggle_maximize",
                 "is_always_on_top",
                 "is_closable",
                 "is_decorated",
                 "is_enabled",
                 "is_focused",
                 "is_fullscreen",
                 "is_maximizable",
                 "is_maximized",
                 "is_minimizable",
                 "is_minimized",
                 "is_resizable",
                 "is_visible",
                 "minimize",
                 "monitor_from_point",
                 "outer_position",
                 "outer_size",
                 "primary_monitor",
                 "scale_factor",
                 "scene_identifier",
                 "start_dragging",
                 "theme",
                 "title"});
  return keys;
}

TEST(SetupGrant, admits_exactly_the_listed_operations_for_main) {
  const auto acl = setup_acl();
  const auto expected = listed();
  ASSERT_EQ(expected.size(), 95u);
  const auto& granted = granted_framework_commands();
  EXPECT_EQ(std::set<std::string>(granted.begin(), granted.end()), expected);
  EXPECT_TRUE(std::is_sorted(granted.begin(), granted.end()));
  for (const auto& key : expected) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(platform::acl_admits(acl, key, "main", true));
    EXPECT_FALSE(platform::acl_admits(acl, key, "Main", true));
    EXPECT_FALSE(platform::acl_admits(acl, key, "other", true));
    EXPECT_FALSE(platform::acl_admits(acl, key, "main", false));
  }
  const char* refused[] = {"plugin:window|maximize",
                           "plugin:window|unmaximize",
                           "plugin:window|toggle_maximize",
                           "plugin:window|show",
                           "plugin:window|hide",
                           "plugin:window|set_size",
                           "plugin:window|set_position",
                           "plugin:window|set_title",
                           "plugin:window|destroy",
                           "plugin:window|start_resize_dragging",
                           "plugin:app|app_hide",
                           "plugin:app|app_show",
                           "plugin:app|default_window_icon",
                           "plugin:app|set_app_theme",
                           "plugin:webview|create_webview_window",
                           "plugin:webview|print",
                           "plugin:webview|set_webview_zoom",
                           "plugin:window|Close",
                           "plugin:window|close ",
                           "plugin:notification|notify",
                           "plugin:process|restart"};
  for (const char* key : refused) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(platform::acl_admits(acl, key, "main", true));
  }
  for (const char* own : {"install", "launch", "version", "fallback_classic"}) {
    SCOPED_TRACE(own);
    EXPECT_TRUE(platform::acl_admits(acl, own, "main", true));
    EXPECT_TRUE(platform::acl_admits(acl, own, "Main", true));
    EXPECT_FALSE(platform::acl_admits(acl, own, "main", false));
  }
}

class GrantOnWindowTest : public SetupEnv {};

TEST_F(GrantOnWindowTest, page_window_operations_run_and_others_do_not) {
  auto context = generated_setup_context(page_tables());
  platform::testing::TestApp app([&](platform::Builder& b) {
    configure_setup(b, context, std::make_shared<InstallSlot>(), {});
  });
  ASSERT_TRUE(app.start());
  auto* w = app.backend().window("main");

  EXPECT_TRUE(app.invoke("main", "plugin:window|start_dragging").ok);
  EXPECT_EQ(w->drags, 1);
  EXPECT_TRUE(app.invoke("main", "plugin:window|is_maximized").ok);
  EXPECT_TRUE(app.invoke("main", "plugin:window|minimize").ok);
  EXPECT_TRUE(w->minimized);

  for (const char* key : {"plugin:window|toggle_maximize", "plugin:window|Close"}) {
    auto out = app.invoke("main", key);
    EXPECT_EQ(out.error(), std::string("Command ") + key + " not allowed by ACL");
  }
  EXPECT_FALSE(w->maximized);
  EXPECT_FALSE(w->destroyed);

  // A page the program did not serve reaches nothing, not even the own commands.
  auto foreign = app.invoke("main", "version", {}, "https://example.com/");
  EXPECT_EQ(foreign.error(), "Command version not allowed by ACL");
  foreign = app.invoke("main", "plugin:window|minimize", {}, "https://example.com/");
  EXPECT_EQ(foreign.error(), "Command plugin:window|minimize not allowed by ACL");

  EXPECT_TRUE(app.invoke("main", "plugin:window|close").ok);
  EXPECT_TRUE(w->destroyed);
  EXPECT_EQ(app.backend().exit_code(), 0);
}

TEST_F(GrantOnWindowTest, the_window_stays_on_its_own_pages_and_opens_no_window) {
  auto context = generated_setup_context(page_tables());
  platform::testing::TestApp app([&](platform::Builder& b) {
    configure_setup(b, context, std::make_shared<InstallSlot>(), {});
  });
  ASSERT_TRUE(app.start());
  auto& backend = app.backend();
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"movark-setup://localhost/index.html", true},
      {"about:blank", true},
      {"https://example.com/", false},
      {"file:///etc/passwd", false},
      {"movark-setup://localhost.example.com/", false},
      {"http://movark-setup.localhost/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(backend.page_navigates("main", c.url), c.allowed) << c.url;
    EXPECT_FALSE(backend.page_opens_window("main", c.url)) << c.url;
  }
  EXPECT_EQ(backend.window("main")->refused_navigations.size(), 4u);
}

}  // namespace
}  // namespace movark::setup::testing
