#include "desktop/src/main/shell_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "build_options.h"
#include "desktop/src/main/badge_icons.h"
#include "desktop/src/main/run_app.h"
#include "desktop/tests/support/shell_app.h"
#include "platform/testing/memory_backend.h"

using namespace movark::shell;
using platform::Json;

namespace {

// The program's registrations; set-up runs when the test starts it.
using CommandsShell = movark::testing::ShellApp;

const platform::Image& large(const char* text) { return badge_icon(text)->large; }

const uint8_t* pixel(const platform::Image& image, int x, int y) {
  return &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
}

}  // namespace

TEST(Badge, count_chooses_the_digit_nine_plus_or_no_badge) {
  {
    // Called as the main page before set-up has built the window: answered, nothing happens.
    CommandsShell before;
    auto out = before.t.invoke("main", "app_set_badge", {{"payload", 3}},
                               "zozavaza://localhost/index.html");
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.value, Json(nullptr));
    EXPECT_TRUE(before.t.app().window_labels().empty());
  }
  CommandsShell s;
  ASSERT_TRUE(s.t.start());
  struct Case {
    uint64_t count;
    const char* text;  // nullptr: no badge
  } cases[] = {
      {9, "9"},      {0, nullptr}, {1, "1"},           {10, "9+"},
      {12345, "9+"}, {0, nullptr}, {UINT64_MAX, "9+"}, {5, "5"},
  };
  for (const auto& c : cases) {
    auto out = s.t.invoke("main", "app_set_badge", {{"payload", c.count}});
    EXPECT_TRUE(out.ok) << c.count;
    EXPECT_EQ(out.value, Json(nullptr));
    if (c.text) {
      ASSERT_TRUE(s.main().overlay_icon) << c.count;
      EXPECT_EQ(*s.main().overlay_icon, large(c.text)) << c.count;
    } else {
      EXPECT_FALSE(s.main().overlay_icon) << c.count;
    }
  }
}

TEST(Badge, images_are_red_anti_aliased_circles_with_white_text) {
  const char* texts[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "9+"};
  for (const char* text : texts) {
    const BadgeIcon* icon = badge_icon(text);
    ASSERT_NE(icon, nullptr) << text;
    for (const platform::Image* image : {&icon->small, &icon->large}) {
      const int size = image->width;
      ASSERT_EQ(image->height, size);
      ASSERT_EQ(image->rgba.size(), static_cast<size_t>(size * size * 4));
      EXPECT_EQ(pixel(*image, 0, 0)[3], 0) << text << " corner is transparent";
      EXPECT_EQ(pixel(*image, size - 1, size - 1)[3], 0);
      const uint8_t* top = pixel(*image, size / 2, 1);  // inside the circle, above the text
      EXPECT_EQ((std::array<uint8_t, 4>{top[0], top[1], top[2], top[3]}),
                (std::array<uint8_t, 4>{0xDC, 0x26, 0x26, 0xFF}))
          << text << " " << size;
      int white = 0, partial = 0;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          const uint8_t* p = pixel(*image, x, y);
          if (p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255) ++white;
          if (p[3] > 0 && p[3] < 255) ++partial;
        }
      EXPECT_GT(white, 0) << text << " " << size << " has white text";
      EXPECT_GT(partial, 0) << text << " " << size << " has a soft edge";
    }
  }
  for (size_t i = 0; i < std::size(texts); ++i)
    for (size_t j = i + 1; j < std::size(texts); ++j)
      EXPECT_NE(large(texts[i]), large(texts[j])) << texts[i] << " " << texts[j];
  EXPECT_EQ(badge_icon("10"), nullptr);
  EXPECT_EQ(badge_icon("0"), nullptr);
}

TEST(Zoom, factors_from_half_to_three_are_set_on_the_calling_window) {
  CommandsShell s;
  ASSERT_TRUE(s.t.start());
  struct Case {
    Json factor;
    bool accepted;
  } cases[] = {
      {0.5, true},   {3.0, true},   {1, true},  {1.25, true},
      {0.49, false}, {3.01, false}, {0, false}, {-1, false},
  };
  for (const auto& c : cases) {
    s.main().zoom = 2.0;
    auto out = s.t.invoke("main", "app_set_zoom", {{"payload", c.factor}});
    EXPECT_EQ(out.ok, c.accepted) << c.factor;
    if (c.accepted) {
      EXPECT_EQ(out.value, Json(nullptr));
      EXPECT_EQ(s.main().zoom, c.factor.get<double>());
    } else {
      EXPECT_EQ(out.error(), "zoom factor out of range") << c.factor;
      EXPECT_EQ(s.main().zoom, 2.0);
    }
  }
  auto* window = s.t.app().get_window("main");
  for (double f : {std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_EQ(app_set_zoom(*window, f).error(), "zoom factor out of range");
  EXPECT_EQ(s.t.invoke("main", "app_set_zoom", {{"payload", "1"}}).error(),
            "invalid args `payload` for command `app_set_zoom`: invalid type: string \"1\", "
            "expected a number");
}

TEST(VersionAndPlatform, answer_plain_strings) {
  CommandsShell s;
  ASSERT_TRUE(s.t.start());
  EXPECT_EQ(s.t.invoke("main", "app_version").value.dump(), "\"1.0.21\"");
  EXPECT_EQ(s.t.invoke("main", "app_platform").value.dump(), "\"windows\"");
}

TEST(WidgetOpenMain, brings_main_forward_and_navigates_only_for_known_pages) {
  CommandsShell s;
  ASSERT_TRUE(s.t.start());
  s.open_widget();
  s.t.listen("main", "widget:navigate");
  struct Case {
    const char* page;
    bool navigates;
  } cases[] = {
      {"siparisler", true},  {"dashboard", true}, {"randevular", true}, {"mesajlar", true},
      {"Siparisler", false}, {"ayarlar", false},  {"", false},
  };
  for (const auto& c : cases) {
    s.main().visible = false;
    s.main().minimized = true;
    s.main().focused = false;
    auto before = s.t.events("main").size();
    auto out = s.t.invoke("widget", "widget_open_main", {{"payload", c.page}});
    EXPECT_TRUE(out.ok) << c.page;
    EXPECT_EQ(out.value, Json(nullptr));
    EXPECT_TRUE(s.main().visible) << c.page;
    EXPECT_FALSE(s.main().minimized) << c.page;
    EXPECT_TRUE(s.main().focused) << c.page;
    auto events = s.t.events("main");
    ASSERT_EQ(events.size() - before, c.navigates ? 1u : 0u) << c.page;
    if (c.navigates) {
      EXPECT_EQ(events.back().first, "widget:navigate");
      EXPECT_EQ(events.back().second, Json(c.page));
    }
  }
  EXPECT_TRUE(s.t.events("widget").empty());
}

TEST(OpenExternal, answers_ok_only_when_an_allowed_link_was_handed_over) {
  CommandsShell s;
  ASSERT_TRUE(s.t.start());
  const std::string site = build_options::kSiteHost;
  const std::string chat = build_options::kChatHost;
  auto call = [&](const std::string& url) {
    return s.t.invoke("main", "shell_open_external", {{"url", url}});
  };

  auto out = call("HTTPS://" + chat + "/90555?text=Merhaba");
  EXPECT_EQ(out.value.dump(), R"({"ok":true})");
  EXPECT_EQ(s.opener->opened(),
            std::vector<std::string>{"https://" + chat + "/90555?text=Merhaba"});

  for (const std::string& refused :
       std::vector<std::string>{"http://" + site + "/", "https://evil.example/", "mailto:a@" + site,
                                "https://user@" + site + "/", std::string("tel:")}) {
    auto r = call(refused);
    EXPECT_TRUE(r.ok) << refused;
    EXPECT_EQ(r.value.dump(), R"({"ok":false})") << refused;
  }
  EXPECT_EQ(s.opener->opened().size(), 1u);

  s.opener->fail_with("no handler for tel");
  EXPECT_EQ(call("tel:+90 212 555 00 00").value.dump(), R"({"ok":false})");
  EXPECT_EQ(s.opener->opened().back(), "tel:+90 212 555 00 00");
}
