#include "desktop/src/widget_window/widget.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "desktop/src/main/guards.h"
#include "desktop/src/main/lifecycle.h"
#include "desktop/src/widget_window/settings.h"
#include "platform/testing/memory_backend.h"
#include "platform/testing/temp_files.h"

using namespace movark::widget_window;
using namespace std::chrono_literals;
using movark::common::ShellServices;
using movark::shell::AppLifecycle;
using movark::testing::read_text;
using movark::testing::TempDir;
using movark::testing::write_text;
using platform::Json;
using platform::PhysicalPosition;
using platform::testing::MemoryBackend;
using platform::testing::TestApp;
namespace fs = std::filesystem;

namespace {

platform::Monitor monitor(int x, int y, int w, int h, bool primary, int taskbar = 40) {
  platform::Monitor m;
  m.bounds = {{x, y}, {w, h}};
  m.work_area = {{x, y}, {w, h - taskbar}};
  m.primary = primary;
  return m;
}

struct Widget {
  TempDir tmp{"widget_test"};
  fs::path root = tmp.path();
  std::unique_ptr<TestApp> t;

  Widget() {
    t = std::make_unique<TestApp>([this](platform::Builder& b) {
      b.identifier("com.movark.desktop");
      b.app_data_root(root);
      b.manage(std::make_shared<AppLifecycle>());
    });
  }
  fs::path file() const { return root / "com.movark.desktop" / "widget.json"; }
  platform::App& app() { return t->app(); }
  MemoryBackend& backend() { return t->backend(); }
  platform::testing::MemoryWindowRecord* window() { return backend().window(kWidgetLabel); }
  WidgetSettings stored() { return app().state<WidgetState>().copy(); }
  void restore() {
    ASSERT_TRUE(
        restore_widget(app(), ShellServices{std::make_shared<platform::os::RecordingOpener>()})
            .ok());
  }
  std::optional<WidgetSettings> on_disk() {
    if (!fs::exists(file())) return std::nullopt;
    return parse_widget_settings(read_text(file()));
  }
};

}  // namespace

// ---------------------------------------------------------------- widget.json

TEST(WidgetFile, reads_the_six_values_with_defaults_for_anything_invalid) {
  const WidgetSettings defaults;
  struct Case {
    const char* name;
    std::optional<std::string> file;
    WidgetSettings expected;
  } cases[] = {
      {"missing", std::nullopt, defaults},
      {"empty", "", defaults},
      {"visible only",
       R"({"visible":true})",
       {std::nullopt, std::nullopt, false, true, false, std::nullopt}},
      {"full",
       R"( {"x":-1564,"y":824,"pinned":true,"visible":true,"dark":true,"title":"T"} )",
       {-1564, 824, true, true, true, "T"}},
      {"nulls",
       R"({"x":null,"y":null,"title":null,"pinned":true})",
       {std::nullopt, std::nullopt, true, false, false, std::nullopt}},
      {"array form", R"([10,20,true])", {10, 20, true, false, false, std::nullopt}},
      {"unknown keys",
       R"({"z":1,"z":2,"dark":true})",
       {std::nullopt, std::nullopt, false, false, true, std::nullopt}},
      {"32-bit limits",
       R"({"x":2147483647,"y":-2147483648})",
       {2147483647, -2147483648, false, false, false, std::nullopt}},
      {"fraction", R"({"x":12.5,"visible":true})", defaults},
      {"exponent", R"({"x":1e2,"visible":true})", defaults},
      {"out of range", R"({"x":3000000000,"visible":true})", defaults},
      {"just out of range", R"({"y":-2147483649,"visible":true})", defaults},
      {"flag as text", R"({"pinned":"yes","visible":true})", defaults},
      {"key twice", R"({"visible":true,"visible":true})", defaults},
      {"trailing text", R"({"visible":true} x)", defaults},
      {"seven values", R"([1,2,true,true,true,"t",0])", defaults},
      {"not an object", R"(true)", defaults},
  };
  for (const auto& c : cases) {
    Widget w;
    if (c.file) write_text(w.file(), *c.file);
    EXPECT_EQ(load_widget_settings(w.app()), c.expected) << c.name;
  }
}

TEST(WidgetFile, writes_compact_json_in_field_order) {
  EXPECT_EQ(
      serialize_widget_settings({1564, 824, false, true, false, "Movark İşletmem"}),
      R"({"x":1564,"y":824,"pinned":false,"visible":true,"dark":false,"title":"Movark İşletmem"})");
  EXPECT_EQ(serialize_widget_settings({}),
            R"({"x":null,"y":null,"pinned":false,"visible":false,"dark":false,"title":null})");
}

// ---------------------------------------------------------------- placement

TEST(WidgetPlacement, saved_corner_is_used_only_with_40_pixels_to_spare) {
  // A 1920 x 1080 primary and a 1280 x 1024 monitor to its left.
  const std::vector<platform::Monitor> monitors = {monitor(0, 0, 1920, 1080, true),
                                                   monitor(-1280, 0, 1280, 1024, false)};
  const PhysicalPosition corner{1920 - 300 - 16, 1040 - 196 - 16};
  struct Case {
    std::optional<int32_t> x, y;
    PhysicalPosition expected;
  } cases[] = {
      {std::nullopt, std::nullopt, corner},
      {100, std::nullopt, corner},
      {100, 200, {100, 200}},
      {1920 - 40, 200, corner},  // exactly 40 from the right edge: refused
      {1920 - 41, 200, {1879, 200}},
      {100, 1080 - 40, corner},
      {100, 1080 - 41, {100, 1039}},
      {0, 0, {0, 0}},
      {-41, 0, {-41, 0}},  // on the left monitor
      {-40, 0, corner},
      {-1280, 1024 - 41, {-1280, 983}},
      {-1281, 10, corner},  // a monitor that is no longer there
      {3000, 10, corner},
  };
  for (const auto& c : cases) {
    auto at = choose_widget_position(c.x, c.y, monitors, monitors[0].work_area, {300, 196});
    ASSERT_TRUE(at);
    EXPECT_EQ(*at, c.expected) << (c.x ? *c.x : -99999) << "," << (c.y ? *c.y : -99999);
  }
  EXPECT_FALSE(choose_widget_position(100, 200, {}, std::nullopt, {300, 196}));
}

TEST(WidgetPlacement, first_show_opens_at_the_bottom_right_of_the_primary_work_area) {
  Widget w;
  w.backend().monitor_list = {monitor(-1920, 0, 1920, 1080, false),
                              monitor(0, 0, 2560, 1440, true)};
  write_text(w.file(), R"({"x":5000,"y":5000,"visible":true})");
  w.restore();
  ASSERT_NE(w.window(), nullptr);
  EXPECT_EQ(w.window()->position, (PhysicalPosition{2560 - 300 - 16, 1400 - 196 - 16}));
  EXPECT_TRUE(w.window()->visible);
}

// ---------------------------------------------------------------- window

TEST(WidgetWindow, is_not_created_at_start_unless_it_was_visible) {
  Widget fresh;
  fresh.restore();
  EXPECT_EQ(fresh.window(), nullptr);
  EXPECT_FALSE(fs::exists(fresh.file()));

  Widget visible;
  write_text(visible.file(), R"({"x":100,"y":120,"visible":true})");
  visible.restore();
  auto* rec = visible.window();
  ASSERT_NE(rec, nullptr);
  EXPECT_TRUE(rec->visible);
  EXPECT_EQ(rec->position, (PhysicalPosition{100, 120}));
  EXPECT_FALSE(rec->always_on_top);
  EXPECT_EQ(rec->theme, platform::Theme::Light);

  const auto& o = rec->options;
  EXPECT_EQ(o.label, "widget");
  EXPECT_EQ(o.url, "zozavaza://localhost/widget.html");
  EXPECT_EQ(o.title, "Movark İşletmem");
  EXPECT_EQ(o.inner_size, (platform::Size{300, 196}));
  EXPECT_FALSE(o.resizable || o.minimizable || o.maximizable || o.decorations || o.visible ||
               o.focused);
  EXPECT_TRUE(o.shadow && o.skip_taskbar);
  EXPECT_EQ(o.background_color, (platform::Rgba{255, 255, 255, 255}));
  // The same guards as the main window.
  platform::os::RecordingOpener opener;
  for (const char* url :
       {"zozavaza://localhost/widget.html", "https://example.com/", "about:blank"}) {
    EXPECT_EQ(o.on_navigation(url), movark::shell::on_navigation_request(url, opener)) << url;
    EXPECT_FALSE(o.on_new_window(url)) << url;
  }
}

TEST(WidgetWindow, is_created_with_the_stored_pin_theme_and_title) {
  Widget w;
  write_text(w.file(), R"({"pinned":true,"visible":true,"dark":true,"title":"My shop"})");
  w.restore();
  ASSERT_NE(w.window(), nullptr);
  EXPECT_TRUE(w.window()->always_on_top);
  EXPECT_EQ(w.window()->theme, platform::Theme::Dark);
  EXPECT_EQ(w.window()->title, "My shop");
  EXPECT_EQ(w.window()->options.background_color, (platform::Rgba{13, 13, 13, 255}));
}

TEST(WidgetWindow, show_hide_and_toggle_keep_one_window_and_record_visibility) {
  Widget w;
  w.restore();
  EXPECT_EQ(widget_toggle(w.app()), Json(nullptr));
  ASSERT_NE(w.window(), nullptr);
  EXPECT_TRUE(w.window()->visible);
  EXPECT_TRUE(w.on_disk()->visible);

  EXPECT_EQ(widget_toggle(w.app()), Json(nullptr));
  EXPECT_FALSE(w.window()->visible);
  EXPECT_FALSE(w.on_disk()->visible);

  widget_toggle(w.app());
  EXPECT_TRUE(w.window()->visible);
  EXPECT_EQ(widget_hide(w.app()), Json(nullptr));
  EXPECT_FALSE(w.window()->visible);
  EXPECT_FALSE(w.stored().visible);
  show_widget(w.app());
  EXPECT_TRUE(w.window()->visible);
  EXPECT_EQ(w.backend().windows_created, std::vector<std::string>{"widget"});

  // Hiding a widget that was never created still records it as closed.
  Widget never;
  never.restore();
  hide_widget(never.app());
  EXPECT_EQ(never.window(), nullptr);
  EXPECT_FALSE(never.on_disk()->visible);
}

TEST(WidgetWindow, a_failed_build_shows_nothing_and_the_next_show_tries_again) {
  Widget w;
  w.restore();
  w.backend().faults.create_window = "no window";
  show_widget(w.app());
  EXPECT_EQ(w.window(), nullptr);
  EXPECT_FALSE(w.stored().visible);
  EXPECT_FALSE(fs::exists(w.file()));
  w.backend().faults.create_window.reset();
  show_widget(w.app());
  EXPECT_NE(w.window(), nullptr);
}

TEST(WidgetWindow, a_close_request_hides_it_and_it_comes_back_at_the_same_place) {
  Widget w;
  w.restore();
  show_widget(w.app());
  w.backend().move_window(kWidgetLabel, {700, 500});
  EXPECT_TRUE(w.backend().request_close(kWidgetLabel));
  EXPECT_FALSE(w.window()->visible);
  EXPECT_FALSE(w.on_disk()->visible);
  EXPECT_EQ(w.on_disk()->x, 700);

  toggle_widget(w.app());
  EXPECT_TRUE(w.window()->visible);
  EXPECT_EQ(w.window()->position, (PhysicalPosition{700, 500}));
}

TEST(WidgetWindow, quitting_lets_it_close_and_leaves_it_recorded_as_open) {
  Widget w;
  w.restore();
  show_widget(w.app());
  w.app().state<AppLifecycle>().quitting = true;
  EXPECT_FALSE(w.backend().request_close(kWidgetLabel));
  EXPECT_TRUE(w.on_disk()->visible);
  EXPECT_TRUE(w.stored().visible);
}

// ---------------------------------------------------------------- pin

TEST(WidgetPin, is_stored_before_the_window_exists_and_status_answers_the_stored_value) {
  Widget w;
  w.restore();
  EXPECT_EQ(widget_status(w.app()), (Json{{"pinned", false}}));
  EXPECT_EQ(widget_set_pinned(w.app(), true).dump(), R"({"pinned":true})");
  EXPECT_TRUE(w.on_disk()->pinned);
  show_widget(w.app());
  EXPECT_TRUE(w.window()->always_on_top);

  // The window's own flag is not asked.
  w.window()->always_on_top = false;
  EXPECT_EQ(widget_status(w.app()).dump(), R"({"pinned":true})");
  EXPECT_EQ(widget_set_pinned(w.app(), false).dump(), R"({"pinned":false})");
  EXPECT_FALSE(w.window()->always_on_top);
  EXPECT_FALSE(w.on_disk()->pinned);
}

TEST(WidgetPin, without_widget_state_answers_the_requested_value_and_writes_nothing) {
  Widget w;
  EXPECT_EQ(widget_set_pinned(w.app(), true).dump(), R"({"pinned":true})");
  EXPECT_EQ(widget_status(w.app()).dump(), R"({"pinned":false})");
  EXPECT_FALSE(fs::exists(w.file()));
}

// ---------------------------------------------------------------- moves

TEST(WidgetMoves, a_drag_is_saved_once_400_ms_after_the_last_move) {
  Widget w;
  w.restore();
  show_widget(w.app());
  fs::remove(w.file());

  // Two seconds of dragging, a move every 20 ms.
  for (int i = 1; i <= 100; ++i) {
    w.backend().move_window(kWidgetLabel, {100 + i, 200 + i});
    w.backend().advance_clock(20ms);
    ASSERT_FALSE(fs::exists(w.file())) << "saved during the drag at move " << i;
  }
  EXPECT_EQ(w.stored().x, 200);  // memory is always current
  w.backend().advance_clock(379ms);
  EXPECT_FALSE(fs::exists(w.file()));
  w.backend().advance_clock(1ms);
  ASSERT_TRUE(fs::exists(w.file()));
  EXPECT_EQ(w.on_disk()->x, 200);
  EXPECT_EQ(w.on_disk()->y, 300);

  // That was the only save.
  fs::remove(w.file());
  w.backend().advance_clock(10s);
  EXPECT_FALSE(fs::exists(w.file()));
  EXPECT_EQ(w.backend().pending_timers(), 0u);
}

TEST(WidgetMoves, a_pin_change_saves_at_once_with_the_new_position) {
  Widget w;
  w.restore();
  show_widget(w.app());
  w.backend().move_window(kWidgetLabel, {640, 480});
  w.backend().advance_clock(300ms);
  widget_set_pinned(w.app(), true);
  const std::string after_pin = read_text(w.file());
  EXPECT_EQ(w.on_disk()->x, 640);
  EXPECT_TRUE(w.on_disk()->pinned);

  fs::remove(w.file());
  w.backend().advance_clock(100ms);  // the move's own save, same content
  EXPECT_EQ(read_text(w.file()), after_pin);
}

TEST(WidgetMoves, a_pending_save_never_runs_after_the_app_is_gone) {
  auto w = std::make_unique<Widget>();
  w->restore();
  show_widget(w->app());
  fs::remove(w->file());
  w->backend().move_window(kWidgetLabel, {10, 10});
  const fs::path file = w->file();
  const fs::path root = w->root;
  w->t.reset();
  EXPECT_FALSE(fs::exists(file));
  w.reset();
  EXPECT_FALSE(fs::exists(root));
}
