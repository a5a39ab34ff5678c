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

// Modules whose default sets the grant draws from.
const std::set<std::string> kModules = {"app",       "event", "image",   "menu",  "path",
                                        "resources", "tray",  "webview", "window"};

// The granted operations must be sorted. adjacent_find then finding no equal neighbours proves
// each operation appears once.
TEST(SetupGrant, lists_95_distinct_sorted_framework_operations_of_the_known_modules) {
  const auto& granted = granted_framework_commands();
  EXPECT_EQ(granted.size(), 95u);
  EXPECT_TRUE(std::is_sorted(granted.begin(), granted.end()));
  EXPECT_EQ(std::adjacent_find(granted.begin(), granted.end()), granted.end());
  for (const auto& key : granted) {
    SCOPED_TRACE(key);
    ASSERT_EQ(key.rfind("plugin:", 0), 0u);
    const auto bar = key.find('|');
    ASSERT_NE(bar, std::string::npos);
    // Offset 7 skips "plugin:". The module name is what lies between that prefix and the bar.
    EXPECT_TRUE(kModules.count(key.substr(7, bar - 7)));
  }
  // The frameless title bar's own operations, and the app module's version query.
  for (const char* key : {"plugin:window|close", "plugin:window|minimize",
                          "plugin:window|start_dragging", "plugin:app|platform_version"}) {
    // binary_search is valid only because sortedness was checked above.
    EXPECT_TRUE(std::binary_search(granted.begin(), granted.end(), key)) << key;
  }
}

TEST(SetupGrant, admits_the_listed_operations_for_main_only) {
  // The last argument of acl_admits tells whether the call comes from the program's own page.
  const auto acl = setup_acl();
  for (const auto& key : granted_framework_commands()) {
    SCOPED_TRACE(key);
    // Framework operations are admitted only for the exact label "main" and only from the own
    // page.
    EXPECT_TRUE(platform::acl_admits(acl, key, "main", true));
    EXPECT_FALSE(platform::acl_admits(acl, key, "Main", true));
    EXPECT_FALSE(platform::acl_admits(acl, key, "other", true));
    EXPECT_FALSE(platform::acl_admits(acl, key, "main", false));
  }
  // Operations outside the list are refused, and so are near-misses in case or trailing space.
  // Keys must match exactly.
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
  // Unlike the framework operations, the own commands are admitted for the label "Main" as well,
  // but still never from a foreign page.
  for (const char* own : {"install", "install_state", "launch", "version", "fallback_classic"}) {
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
    // No package is given, since nothing here installs.
    configure_setup(b, context, std::make_shared<InstallSlot>(), {}, temp_folder());
  });
  ASSERT_TRUE(app.start());
  auto* w = app.backend().window("main");

  EXPECT_TRUE(app.invoke("main", "plugin:window|start_dragging").ok);
  EXPECT_EQ(w->drags, 1);
  EXPECT_TRUE(app.invoke("main", "plugin:window|is_maximized").ok);
  // A double click on the drag region: the window is neither resizable nor
  // maximisable, so it stays as it is.
  EXPECT_TRUE(app.invoke("main", "plugin:window|internal_toggle_maximize").ok);
  EXPECT_FALSE(w->maximized);
  EXPECT_TRUE(app.invoke("main", "plugin:window|minimize").ok);
  EXPECT_TRUE(w->minimized);

  // A refused operation answers this text and changes nothing on the window.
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

  // The granted close destroys the window, and the window hook then exits with 0.
  EXPECT_TRUE(app.invoke("main", "plugin:window|close").ok);
  EXPECT_TRUE(w->destroyed);
  EXPECT_EQ(app.backend().exit_code(), 0);
}

TEST_F(GrantOnWindowTest, the_window_stays_on_its_own_pages_and_opens_no_window) {
  auto context = generated_setup_context(page_tables());
  platform::testing::TestApp app([&](platform::Builder& b) {
    configure_setup(b, context, std::make_shared<InstallSlot>(), {}, temp_folder());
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
  // Each address is answered as allowed or refused, and no address may open a new window.
  for (const auto& c : cases) {
    EXPECT_EQ(backend.page_navigates("main", c.url), c.allowed) << c.url;
    EXPECT_FALSE(backend.page_opens_window("main", c.url)) << c.url;
  }
  // 4 is the number of cases marked not allowed. Each refused navigation is recorded once.
  EXPECT_EQ(backend.window("main")->refused_navigations.size(), 4u);
}

}  // namespace
}  // namespace movark::setup::testing
