#include "desktop/src/tray/tray.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "desktop/src/main/lifecycle.h"
#include "desktop/src/main/setup.h"
#include "desktop/src/tray/icons.h"
#include "desktop/src/tray/labels.h"
#include "desktop/src/tray/update.h"
#include "desktop/src/widget_window/widget.h"
#include "platform/testing/memory_backend.h"
#include "platform/testing/temp_files.h"

using namespace movark::tray;
using movark::common::ShellServices;
using movark::shell::AppLifecycle;
using movark::testing::read_text;
using movark::testing::TempDir;
using movark::testing::write_text;
using platform::Json;
using platform::testing::MemoryBackend;
using platform::testing::TestApp;
namespace fs = std::filesystem;
namespace widget_window = movark::widget_window;

namespace {

TrayLabels english() {
  return {"Orders",        "Appointments",      "Messages", "Check for updates", "Quit Movark",
          "Open Movark",   "Show/hide widget",  "Settings", "Movark is running", "No connection",
          "Not signed in", "Movark My Business"};
}

TrayLabels azerbaijani() {
  return {"Sifarişlər",
          "Görüşlər",
          "Mesajlar",
          "Yeniləmələri yoxla",
          "Movark-dan çıx",
          "Movark-ı aç",
          "Vidceti göstər/gizlət",
          "Ayarlar",
          "Movark işləyir",
          "Bağlantı yoxdur",
          "Daxil olunmayıb",
          "Movark Biznesim"};
}

Json update_json(const TrayLabels& labels, const char* theme, const char* status) {
  Json j = Json::object();
  for (std::size_t i = 0; i < kLabelCount; ++i) j[kLabelKeys[i]] = labels.field(i);
  if (theme) j["theme"] = theme;
  if (status) j["status"] = status;
  return j;
}

TrayUpdate parse_update(const Json& j) {
  auto u = read_tray_update(j);
  EXPECT_TRUE(u.ok()) << u.error();
  return u.ok() ? *u : TrayUpdate{};
}

// A program with the main window, the tray and the widget state, in set-up order.
struct Program {
  TempDir tmp{"tray_test"};
  fs::path root = tmp.path();
  std::shared_ptr<platform::os::RecordingOpener> opener =
      std::make_shared<platform::os::RecordingOpener>();
  std::unique_ptr<TestApp> t;

  fs::path dir() const { return root / "com.movark.desktop"; }
  fs::path tray_json() const { return dir() / "tray.json"; }
  fs::path widget_json() const { return dir() / "widget.json"; }

  void make_app() {
    t = std::make_unique<TestApp>([this](platform::Builder& b) {
      b.identifier("com.movark.desktop");
      b.app_data_root(root);
      b.register_uri_scheme("zozavaza", [](const platform::SchemeRequest&,
                                           platform::SchemeResponder& r) { r.respond({}); });
      platform::Acl acl;
      acl.grants["plugin:event|listen"] = {"main", "widget"};
      b.acl(acl);
      b.manage(std::make_shared<AppLifecycle>());
    });
  }

  // Runs the set-up steps this module takes part in; `with_main` leaves the main window out.
  platform::Result<void> start(bool with_main = true) {
    if (!t) make_app();
    ShellServices services{opener};
    if (with_main) {
      auto main = movark::shell::create_main_window(app(), services);
      if (!main) return main;
    }
    auto tray = build_tray(app());
    if (!tray) return tray;
    return widget_window::restore_widget(app(), services);
  }

  platform::App& app() { return t->app(); }
  MemoryBackend& backend() { return t->backend(); }
  const platform::MenuItem& item(const std::string& id) {
    for (const auto& i : backend().tray()->spec.menu)
      if (!i.separator && i.id == id) return i;
    throw std::runtime_error("no item " + id);
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& i : backend().tray()->spec.menu) out.push_back(i.separator ? "-" : i.text);
    return out;
  }
};

std::vector<std::string> expected_texts(const TrayLabels& l, const std::string& header) {
  return {header,     "-", l.open,         l.orders, l.appointments, l.messages, "-", l.widget,
          l.settings, "-", l.checkUpdates, "-",      l.quit};
}

platform::Rgba centre_colour(const platform::Image& img) {
  std::size_t at = (static_cast<std::size_t>(img.height / 2) * img.width + img.width / 2) * 4;
  return {img.rgba[at], img.rgba[at + 1], img.rgba[at + 2], img.rgba[at + 3]};
}

// The colour of the first fully covered pixel of a glyph.
platform::Rgba ink(const platform::Image& img) {
  for (std::size_t i = 0; i + 3 < img.rgba.size(); i += 4)
    if (img.rgba[i + 3] == 255) return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], 255};
  return {};
}

}  // namespace

// ---------------------------------------------------------------- texts

TEST(TrayLabelsClean, removes_controls_trims_white_space_and_limits_code_points) {
  const std::string fallback = "DEFAULT";
  std::string s48, s49;
  for (int i = 0; i < 48; ++i) s48 += "ş";
  s49 = s48 + "ş";
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"  Siparişler\t", "Siparişler"},
      {"Sipa\x07rişler", "Siparişler"},
      {"Sipa\xC2\x85rişler", "Siparişler"},              // U+0085 is a control character
      {"\xE3\x80\x80Orders\xC2\xA0", "Orders"},          // ideographic and no-break space
      {"\xE2\x80\x83 Or ders \xE2\x80\xA8", "Or ders"},  // inner blanks stay
      {" \t\x01\x7F\n ", fallback},
      {"", fallback},
      {s48, s48},  // 96 bytes, 48 code points
      {"  " + s48 + "\t", s48},
      {s49, fallback},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_label(c.in, fallback), c.out) << c.in;
  EXPECT_EQ(sanitize_tray_labels(default_tray_labels()), default_tray_labels());
}

TEST(TrayFile, reads_labels_and_theme_with_defaults_for_anything_invalid) {
  struct Case {
    const char* name;
    std::optional<std::string> file;  // none: no file
    std::string orders;
    std::string quit;
    std::optional<std::string> theme;
  } cases[] = {
      {"missing", std::nullopt, "Siparişler", "Movark'tan çık", std::nullopt},
      {"empty", "", "Siparişler", "Movark'tan çık", std::nullopt},
      {"one label", R"({"labels":{"orders":"Orders"}})", "Orders", "Movark'tan çık", std::nullopt},
      {"dark only", R"({"theme":"dark"})", "Siparişler", "Movark'tan çık", "dark"},
      {"light", R"( {"theme":"light"} )", "Siparişler", "Movark'tan çık", "light"},
      {"Dark", R"({"theme":"Dark"})", "Siparişler", "Movark'tan çık", std::nullopt},
      {"system", R"({"theme":"system"})", "Siparişler", "Movark'tan çık", std::nullopt},
      {"null theme", R"({"labels":{"quit":"Q"},"theme":null})", "Siparişler", "Q", std::nullopt},
      {"number label", R"({"labels":{"orders":5},"theme":"dark"})", "Siparişler", "Movark'tan çık",
       std::nullopt},
      {"labels twice", R"({"labels":{},"labels":{},"theme":"dark"})", "Siparişler",
       "Movark'tan çık", std::nullopt},
      {"label twice", R"({"labels":{"orders":"A","orders":"B"}})", "Siparişler", "Movark'tan çık",
       std::nullopt},
      {"trailing text", R"({"labels":{"orders":"Orders"}}x)", "Siparişler", "Movark'tan çık",
       std::nullopt},
      {"theme not text", R"({"labels":{"orders":"Orders"},"theme":1})", "Siparişler",
       "Movark'tan çık", std::nullopt},
      {"unknown keys", R"({"labels":{"foo":"bar","foo":1,"quit":"Q"},"extra":1})", "Siparişler",
       "Q", std::nullopt},
      {"array form", R"([["Orders","A","M","C","Q"],"dark"])", "Orders", "Q", "dark"},
      {"array too long", R"([[],"dark",1])", "Siparişler", "Movark'tan çık", std::nullopt},
      {"thirteen labels", R"({"labels":["1","2","3","4","5","6","7","8","9","10","11","12","13"]})",
       "Siparişler", "Movark'tan çık", std::nullopt},
      {"cleaned on read", "{\"labels\":{\"orders\":\"  \\u0007Orders\\t\",\"quit\":\" \"}}",
       "Orders", "Movark'tan çık", std::nullopt},
      {"byte order mark", "\xEF\xBB\xBF{\"theme\":\"dark\"}", "Siparişler", "Movark'tan çık",
       std::nullopt},
      {"invalid UTF-8", "{\"labels\":{\"orders\":\"\xFF\"}}", "Siparişler", "Movark'tan çık",
       std::nullopt},
      {"not an object", "\"dark\"", "Siparişler", "Movark'tan çık", std::nullopt},
  };
  for (const auto& c : cases) {
    Program p;
    p.make_app();
    if (c.file) write_text(p.tray_json(), *c.file);
    SavedTray saved = load_saved_tray(p.app());
    EXPECT_EQ(saved.labels.orders, c.orders) << c.name;
    EXPECT_EQ(saved.labels.quit, c.quit) << c.name;
    EXPECT_EQ(saved.labels.statusSignedOut, "Giriş yapılmadı") << c.name;
    EXPECT_EQ(saved.theme, c.theme) << c.name;
  }
}

TEST(TrayFile, writes_compact_utf8_in_field_order) {
  EXPECT_EQ(
      serialize_saved_tray(default_tray_labels(), "light"),
      R"({"labels":{"orders":"Siparişler","appointments":"Randevular","messages":"Mesajlar","checkUpdates":"Güncellemeleri denetle","quit":"Movark'tan çık","open":"Movark'ı aç","widget":"Widget'ı göster/gizle","settings":"Ayarlar","statusRunning":"Movark çalışıyor","statusOffline":"Bağlantı yok","statusSignedOut":"Giriş yapılmadı","widgetTitle":"Movark İşletmem"},"theme":"light"})");
}

// ---------------------------------------------------------------- menu

TEST(TrayMenu, first_start_shows_the_turkish_defaults_and_the_grey_signed_out_header) {
  Program p;
  ASSERT_TRUE(p.start().ok());
  auto* tray = p.backend().tray();
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->spec.id, "main");
  EXPECT_EQ(tray->spec.tooltip, "Movark");
  EXPECT_FALSE(tray->spec.menu_on_left_click);
  EXPECT_GT(tray->spec.icon.width, 0);
  EXPECT_EQ(p.texts(), expected_texts(default_tray_labels(), "Giriş yapılmadı"));

  const auto& header = p.item("header");
  EXPECT_FALSE(header.enabled);
  ASSERT_TRUE(header.icon);
  EXPECT_EQ(centre_colour(*header.icon), kDotSignedOut);
  for (const auto& row : ICONS) {
    const auto& item = p.item(row.id);
    EXPECT_TRUE(item.enabled) << row.id;
    ASSERT_TRUE(item.icon) << row.id;
    EXPECT_EQ(item.icon->width, 16);
    EXPECT_EQ(ink(*item.icon), kLightGlyph) << row.id;
  }
  EXPECT_FALSE(fs::exists(p.tray_json()));
  EXPECT_EQ(p.app().state<TrayState>().status, TrayStatus::SignedOut);
}

TEST(TrayMenu, shows_each_language_at_start_and_after_tray_set_labels) {
  const std::vector<std::pair<TrayLabels, const char*>> languages = {
      {default_tray_labels(), "light"}, {english(), "dark"}, {azerbaijani(), "light"}};
  for (std::size_t i = 0; i < languages.size(); ++i) {
    const auto& [saved, theme] = languages[i];
    const auto& [next, next_theme] = languages[(i + 1) % languages.size()];
    Program p;
    write_text(p.tray_json(), serialize_saved_tray(saved, theme));
    ASSERT_TRUE(p.start().ok());
    EXPECT_EQ(p.texts(), expected_texts(saved, saved.statusSignedOut)) << i;
    const bool dark = std::string(theme) == "dark";
    EXPECT_EQ(ink(*p.item("quit").icon), dark ? kDarkGlyph : kLightGlyph) << i;
    // The dark theme reaches the windows before any page has loaded.
    EXPECT_EQ(p.backend().window("main")->theme,
              dark ? std::optional(platform::Theme::Dark) : std::nullopt)
        << i;

    tray_set_labels(p.app(), parse_update(update_json(next, next_theme, "running")));
    EXPECT_EQ(p.texts(), expected_texts(next, next.statusRunning)) << i;
    EXPECT_EQ(ink(*p.item("settings").icon),
              std::string(next_theme) == "dark" ? kDarkGlyph : kLightGlyph)
        << i;
    EXPECT_EQ(read_text(p.tray_json()), serialize_saved_tray(next, next_theme)) << i;
  }
}

TEST(TrayMenu, header_follows_each_status_and_ignores_unknown_ones) {
  Program p;
  ASSERT_TRUE(p.start().ok());
  const TrayLabels l = default_tray_labels();
  struct Case {
    const char* status;
    std::string text;
    platform::Rgba dot;
  } cases[] = {
      {"running", l.statusRunning, kDotRunning},       {"offline", l.statusOffline, kDotOffline},
      {"busy", l.statusOffline, kDotOffline},  // unrecognised: stays
      {"signedOut", l.statusSignedOut, kDotSignedOut}, {nullptr, l.statusSignedOut, kDotSignedOut},
      {"running", l.statusRunning, kDotRunning},
  };
  for (const auto& c : cases) {
    tray_set_labels(p.app(), parse_update(update_json(l, nullptr, c.status)));
    EXPECT_EQ(p.item("header").text, c.text) << (c.status ? c.status : "none");
    EXPECT_EQ(centre_colour(*p.item("header").icon), c.dot) << (c.status ? c.status : "none");
  }
  // Status changes alone never write tray.json.
  EXPECT_FALSE(fs::exists(p.tray_json()));
}

TEST(TrayUpdateCommand, writes_files_only_when_texts_theme_or_title_change) {
  Program p;
  ASSERT_TRUE(p.start().ok());
  const Json same = update_json(default_tray_labels(), nullptr, "running");

  // A fresh install has no stored widget title: the first call stores it.
  tray_set_labels(p.app(), parse_update(same));
  EXPECT_FALSE(fs::exists(p.tray_json()));
  EXPECT_EQ(
      read_text(p.widget_json()),
      R"({"x":null,"y":null,"pinned":false,"visible":false,"dark":false,"title":"Movark İşletmem"})");

  // The same record again writes nothing.
  fs::remove(p.widget_json());
  tray_set_labels(p.app(), parse_update(same));
  EXPECT_FALSE(fs::exists(p.widget_json()));
  EXPECT_FALSE(fs::exists(p.tray_json()));

  // Changed texts without a theme keep the tray's theme; a too-long text is replaced.
  Json changed = same;
  changed["orders"] = std::string(60, 'x');
  changed["quit"] = "Quit";
  tray_set_labels(p.app(), parse_update(changed));
  TrayLabels expect = default_tray_labels();
  expect.quit = "Quit";
  EXPECT_EQ(read_text(p.tray_json()), serialize_saved_tray(expect, "light"));
  EXPECT_EQ(p.item("page:orders").text, "Siparişler");
}

TEST(TrayUpdateCommand, dark_theme_restyles_the_menu_the_windows_and_the_open_widget) {
  Program p;
  ASSERT_TRUE(p.start().ok());
  widget_window::show_widget(p.app());
  tray_set_labels(p.app(), parse_update(update_json(default_tray_labels(), "dark", nullptr)));

  EXPECT_EQ(ink(*p.item("open").icon), kDarkGlyph);
  EXPECT_EQ(read_text(p.tray_json()), serialize_saved_tray(default_tray_labels(), "dark"));
  auto* widget = p.backend().window("widget");
  EXPECT_EQ(widget->theme, platform::Theme::Dark);
  EXPECT_EQ(widget->background_color, (platform::Rgba{13, 13, 13, 255}));
  EXPECT_EQ(widget->webview_background_color, (platform::Rgba{13, 13, 13, 255}));
  EXPECT_EQ(widget->title, "Movark İşletmem");
  EXPECT_EQ(p.backend().window("main")->theme, platform::Theme::Dark);
  EXPECT_NE(read_text(p.widget_json()).find(R"("dark":true)"), std::string::npos);

  // Back to light; a window colour that cannot be set leaves the web view's alone.
  p.backend().faults.background_color = "no colour";
  tray_set_labels(p.app(), parse_update(update_json(english(), "light", nullptr)));
  EXPECT_EQ(ink(*p.item("open").icon), kLightGlyph);
  EXPECT_EQ(widget->theme, platform::Theme::Light);
  EXPECT_EQ(widget->title, "Movark My Business");
  EXPECT_EQ(widget->webview_background_color, (platform::Rgba{13, 13, 13, 255}));
  EXPECT_EQ(p.backend().window("main")->theme, platform::Theme::Light);
}

TEST(TrayUpdateCommand, refuses_payloads_of_the_wrong_shape_before_anything_changes) {
  struct Case {
    Json payload;
    std::string reason_part;
  } cases[] = {
      {Json{{"orders", nullptr}}, "`orders`"},
      {Json{{"quit", 5}}, "`quit`"},
      {Json{{"status", true}}, "`status`"},
      {Json{{"theme", Json::array()}}, "`theme`"},
      {Json::array(), "sequence"},
      {Json("running"), "string"},
  };
  for (const auto& c : cases) {
    auto read = read_tray_update(c.payload);
    ASSERT_FALSE(read.ok()) << c.payload.dump();
    EXPECT_NE(read.error().find(c.reason_part), std::string::npos) << read.error();
  }
  auto ok =
      read_tray_update(Json{{"orders", "O"}, {"status", nullptr}, {"theme", "system"}, {"x", 1}});
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok->labels.orders, "O");
  EXPECT_EQ(ok->labels.quit, "Movark'tan çık");
  EXPECT_FALSE(ok->status);
  EXPECT_FALSE(ok->theme);
}

// ---------------------------------------------------------------- clicks and items

TEST(TrayItems, each_item_shows_the_main_window_before_telling_its_page) {
  struct Case {
    const char* id;
    bool shows_main;
    std::optional<std::pair<std::string, Json>> event;
  } cases[] = {
      {"open", true, std::nullopt},
      {"page:orders", true, std::pair<std::string, Json>{"desktop:navigate", "siparisler"}},
      {"page:appointments", true, std::pair<std::string, Json>{"desktop:navigate", "randevular"}},
      {"page:messages", true, std::pair<std::string, Json>{"desktop:navigate", "mesajlar"}},
      {"settings", true, std::pair<std::string, Json>{"desktop:open-settings", nullptr}},
      {"check_updates", true, std::pair<std::string, Json>{"desktop:check-updates", nullptr}},
      {"header", false, std::nullopt},
      {"no-such-item", false, std::nullopt},
  };
  for (const auto& c : cases) {
    Program p;
    ASSERT_TRUE(p.start().ok());
    for (const char* e : {"desktop:navigate", "desktop:open-settings", "desktop:check-updates"})
      p.t->listen("main", e);
    auto* main = p.backend().window("main");
    main->visible = false;
    main->minimized = true;
    main->focused = false;
    // What the window looked like when each message reached the page.
    std::vector<bool> forward_when_sent;
    main->on_page_message = [main, &forward_when_sent](const Json&) {
      forward_when_sent.push_back(main->visible && !main->minimized && main->focused);
    };

    p.backend().click_tray_item(c.id);
    EXPECT_EQ(main->visible && !main->minimized && main->focused, c.shows_main) << c.id;
    auto events = p.t->events("main");
    if (c.event) {
      ASSERT_EQ(events.size(), 1u) << c.id;
      EXPECT_EQ(events[0], *c.event) << c.id;
      EXPECT_EQ(forward_when_sent, std::vector<bool>{true}) << c.id;
    } else {
      EXPECT_TRUE(events.empty()) << c.id;
    }
    EXPECT_FALSE(p.backend().exit_code()) << c.id;
  }
}

TEST(TrayItems, left_and_double_click_bring_the_main_window_back) {
  for (auto kind : {platform::TrayEventKind::LeftClick, platform::TrayEventKind::DoubleClick}) {
    Program p;
    ASSERT_TRUE(p.start().ok());
    auto* main = p.backend().window("main");
    main->visible = false;
    main->minimized = true;
    main->focused = false;
    p.backend().tray_event(kind);
    EXPECT_TRUE(main->visible);
    EXPECT_FALSE(main->minimized);
    EXPECT_TRUE(main->focused);
  }
}

TEST(TrayItems, without_a_main_window_open_does_nothing_and_settings_still_tells_the_pages) {
  Program p;
  ASSERT_TRUE(p.start(/*with_main=*/false).ok());
  widget_window::show_widget(p.app());
  p.t->listen("widget", "desktop:open-settings");
  p.backend().click_tray_item("open");
  p.backend().click_tray_item("settings");
  EXPECT_EQ(p.app().get_window("main"), nullptr);
  auto events = p.t->events("widget");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "desktop:open-settings");
}

TEST(TrayItems, widget_item_toggles_the_widget) {
  Program p;
  ASSERT_TRUE(p.start().ok());
  p.backend().click_tray_item("widget");
  ASSERT_NE(p.backend().window("widget"), nullptr);
  EXPECT_TRUE(p.backend().window("widget")->visible);
  p.backend().click_tray_item("widget");
  EXPECT_FALSE(p.backend().window("widget")->visible);
  EXPECT_EQ(p.backend().windows_created, (std::vector<std::string>{"main", "widget"}));
}

TEST(TrayQuit, closing_windows_only_hides_them_and_quit_ends_the_loop_with_code_0) {
  Program p;
  ASSERT_TRUE(p.start().ok());
  widget_window::show_widget(p.app());

  EXPECT_TRUE(p.backend().request_close("main"));
  EXPECT_TRUE(p.backend().request_close("widget"));
  EXPECT_FALSE(p.backend().window("main")->visible);
  EXPECT_FALSE(p.backend().exit_code());
  EXPECT_FALSE(p.app().state<AppLifecycle>().quitting.load());

  p.backend().click_tray_item("quit");
  EXPECT_TRUE(p.app().state<AppLifecycle>().quitting.load());
  EXPECT_EQ(p.backend().exit_code(), 0);
  // Now nothing is held back.
  EXPECT_FALSE(p.backend().request_close("main"));
  EXPECT_FALSE(p.backend().request_close("widget"));
}

TEST(TrayQuit, the_event_loop_returns_0_after_quit_while_windows_are_open) {
  Program p;
  p.make_app();
  ShellServices services{p.opener};
  // The loop runs the set-up, then the user chooses quit from the tray.
  auto& backend = p.backend();
  backend.post([&] {
    ASSERT_TRUE(movark::shell::create_main_window(p.app(), services).ok());
    ASSERT_TRUE(build_tray(p.app()).ok());
    ASSERT_TRUE(widget_window::restore_widget(p.app(), services).ok());
    widget_window::show_widget(p.app());
    backend.click_tray_item("quit");
  });
  auto code = p.app().run();
  ASSERT_TRUE(code.ok()) << code.error();
  EXPECT_EQ(*code, 0);
  // Quitting does not record the widget as closed: it reopens next time.
  EXPECT_NE(read_text(p.widget_json()).find(R"("visible":true)"), std::string::npos);
}

TEST(TraySetup, a_tray_icon_that_cannot_be_built_fails_the_set_up) {
  Program p;
  p.make_app();
  p.backend().faults.create_tray = "no notification area";
  auto result = p.start();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "no notification area");
}

TEST(TraySetup, a_tray_state_registered_earlier_stays_in_place) {
  Program p;
  p.make_app();
  auto earlier = std::make_shared<TrayState>();
  earlier->status = TrayStatus::Running;
  p.app().manage(earlier);
  ASSERT_TRUE(p.start().ok());
  EXPECT_EQ(p.app().try_state<TrayState>(), earlier);
}
