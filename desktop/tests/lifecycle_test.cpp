#include "desktop/src/main/lifecycle.h"

#include <gtest/gtest.h>

#include "desktop/src/main/run_app.h"
#include "platform/os/menu_theme.h"
#include "platform/testing/memory_backend.h"

using namespace movark::shell;

namespace {

struct Shell {
  std::unique_ptr<movark::config::AppContext> context = movark::config::build_app_context();
  platform::testing::TestApp t{[this](platform::Builder& b) {
    ASSERT_TRUE(configure_app(b, *context, std::make_shared<ControlState>(), "",
                              ShellServices{std::make_shared<platform::os::RecordingOpener>()}));
  }};
  Shell() {
    if (!t.start()) throw std::runtime_error("set-up failed");
  }
};

}  // namespace

TEST(Lifecycle, closing_main_hides_it_until_the_program_quits) {
  Shell s;
  auto& backend = s.t.backend();
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(backend.request_close("main"));
    ASSERT_NE(backend.window("main"), nullptr);
    EXPECT_FALSE(backend.window("main")->visible);
    s.t.app().get_window("main")->show();  // the tray's open item
    EXPECT_TRUE(backend.window("main")->visible);
  }
  // Events other than a close request leave the window alone.
  backend.move_window("main", {10, 20});
  EXPECT_TRUE(backend.window("main")->visible);

  s.t.app().state<AppLifecycle>().quitting = true;
  EXPECT_FALSE(backend.request_close("main"));
  EXPECT_EQ(backend.window("main"), nullptr);
  EXPECT_EQ(s.t.app().get_window("main"), nullptr);
}

TEST(Lifecycle, closing_main_minimises_it_when_no_tray_host_shows_the_icon) {
  struct Case {
    const char* name;
    bool embedded;
    bool hidden;  // otherwise minimised and still visible
  };
  for (const Case c :
       {Case{"icon shown by a host", true, true}, Case{"icon without a host", false, false}}) {
    Shell s;
    auto* tray = s.t.backend().tray();
    ASSERT_NE(tray, nullptr);
    tray->embedded = c.embedded;
    EXPECT_TRUE(s.t.backend().request_close("main")) << c.name;
    const auto* main = s.t.backend().window("main");
    ASSERT_NE(main, nullptr) << c.name;
    EXPECT_EQ(main->visible, !c.hidden) << c.name;
    EXPECT_EQ(main->minimized, !c.hidden) << c.name;
    // A host may come or go while the program runs: each close asks anew.
    tray->embedded = !c.embedded;
    s.t.app().get_window("main")->show();
    s.t.app().get_window("main")->unminimize();
    EXPECT_TRUE(s.t.backend().request_close("main")) << c.name;
    EXPECT_EQ(main->visible, c.hidden) << c.name;
    EXPECT_EQ(main->minimized, c.hidden) << c.name;
  }
}

TEST(Lifecycle, theme_reaches_every_window_and_a_missing_menu_facility_is_skipped) {
  Shell s;
  ASSERT_TRUE(
      s.t.app().create_window({.label = "widget", .url = "zozavaza://localhost/widget.html"}));
  apply_theme(s.t.app(), platform::Theme::Dark);
  EXPECT_EQ(s.t.backend().window("main")->theme, platform::Theme::Dark);
  EXPECT_EQ(s.t.backend().window("widget")->theme, platform::Theme::Dark);
  apply_theme(s.t.app(), platform::Theme::Light);
  EXPECT_EQ(s.t.backend().window("main")->theme, platform::Theme::Light);
  EXPECT_EQ(s.t.backend().window("widget")->theme, platform::Theme::Light);

  EXPECT_EQ(menu_mode_for(platform::Theme::Light), platform::os::kMenuModeForceLight);
  EXPECT_EQ(menu_mode_for(platform::Theme::Dark), platform::os::kMenuModeForceDark);
  EXPECT_EQ(platform::os::set_preferred_menu_mode(2).error(), "missing facility, skipped");
  EXPECT_EQ(platform::os::flush_menu_themes().error(), "missing facility, skipped");
}
