#include "desktop/src/main/guards.h"

#include <gtest/gtest.h>

#include "build_options.h"
#include "desktop/src/main/run_app.h"
#include "desktop/src/widget_window/widget.h"
#include "platform/testing/memory_backend.h"

using namespace movark::shell;

namespace {

const std::string kChat = build_options::kChatHost;
const std::string kSite = build_options::kSiteHost;

}  // namespace

TEST(Guards, internal_urls_are_the_own_scheme_and_zozavaza_localhost_on_any_port) {
  struct Case {
    const char* url;
    bool internal;
  } cases[] = {
      {"zozavaza://localhost/index.html", true},
      {"zozavaza://localhost:8080/widget.html?x#y", true},
      {"ZOZAVAZA://localhost/", true},
      {"http://zozavaza.localhost/", true},
      {"https://zozavaza.localhost:1430/a", true},
      {"HTTPS://ZOZAVAZA.LOCALHOST/", true},
      {"zozavaza://other/index.html", false},
      {"zozavaza://localhost.evil/index.html", false},
      {"zozavaza:localhost/index.html", false},
      {"http://localhost/", false},
      {"https://localhost/", false},
      {"https://zozavaza.localhost.evil.example/", false},
      {"https://zozavaza.localhostx/", false},
      {"ws://zozavaza.localhost/", false},
      {"file://zozavaza.localhost/", false},
      {"about:blank", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<p>x</p>", false},
      {"", false},
      {"not a url", false},
      {"https://zozavaza.localhost:99999/", false},  // does not parse
  };
  for (const auto& c : cases) EXPECT_EQ(is_internal_url(c.url), c.internal) << c.url;
}

TEST(Guards, only_plain_tel_links_and_https_links_to_the_three_hosts_go_out) {
  struct Case {
    std::string url;
    std::optional<std::string> out;
  } cases[] = {
      {"tel:+90 (212) 555-12-12", "tel:+90 (212) 555-12-12"},
      {"TEL:05551234567", "tel:05551234567"},
      {"tel:0123456789 ()+-", "tel:0123456789 ()+-"},
      {"tel:", std::nullopt},
      {"tel:+90;ext=1", std::nullopt},
      {"tel:12a", std::nullopt},
      {"tel:%2B90", std::nullopt},
      {"tel:+90.212", std::nullopt},
      {"tel://+90", std::nullopt},
      // Query and fragment belong to the number too.
      {"tel:123?x=1", std::nullopt},
      {"tel:123#x", std::nullopt},
      {"tel:123?", std::nullopt},
      {"tel:123#", std::nullopt},
      {"https://" + kChat + "/905551234567?text=Merhaba",
       "https://" + kChat + "/905551234567?text=Merhaba"},
      {"HTTPS://" + kChat + "/1", "https://" + kChat + "/1"},
      {"https://www." + kSite + "/fiyatlar#top", "https://www." + kSite + "/fiyatlar#top"},
      {"https://" + kSite, "https://" + kSite + "/"},
      {"https://" + kSite + ":8443/a", "https://" + kSite + ":8443/a"},
      {"https://user@" + kSite + "/", std::nullopt},
      {"https://:secret@" + kSite + "/", std::nullopt},
      {"https://user:secret@" + kChat + "/", std::nullopt},
      {"http://" + kSite + "/", std::nullopt},
      {"https://" + kSite + ".evil.example/", std::nullopt},
      {"https://evil" + kSite + "/", std::nullopt},
      {"https://" + kSite + "./", std::nullopt},
      {"https://evil.example/?u=https://" + kSite, std::nullopt},
      {"mailto:info@" + kSite, std::nullopt},
      {"zozavaza://localhost/index.html", std::nullopt},
      {"https://zozavaza.localhost/", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"not a url", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(allowed_external_url(c.url), c.out) << c.url;
  EXPECT_EQ(allowed_link_hosts()[1], "www." + kSite);
}

TEST(Guards, navigation_stays_on_own_pages_and_hands_allowed_links_to_the_opener) {
  auto opener = std::make_shared<platform::os::RecordingOpener>();
  auto context = movark::config::build_app_context();
  platform::testing::TestApp t([&](platform::Builder& b) {
    ASSERT_TRUE(
        configure_app(b, *context, std::make_shared<ControlState>(), "", ShellServices{opener}));
  });
  ASSERT_TRUE(t.start());
  auto& backend = t.backend();
  const std::string link = "https://" + kChat + "/905551234567";

  struct Case {
    std::string url;
    bool allowed;
    bool opened;
  } cases[] = {
      {"about:blank", true, false},
      {"about:srcdoc", false, false},
      {"zozavaza://localhost/index.html#/siparisler", true, false},
      {"https://zozavaza.localhost:5173/", true, false},
      {link, false, true},
      {"tel:+905551234567", false, true},
      {"http://" + kSite + "/", false, false},
      {"https://evil.example/", false, false},
      {"http://localhost:8890/", false, false},
      {"javascript:alert(1)", false, false},
      {"JavaScript:void(0)", false, false},
      {" javascript:alert(1)", false, false},
      {"data:text/html,<script>alert(1)</script>", false, false},
      {"data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==", false, false},
      {"DATA:image/svg+xml,<svg onload=alert(1)>", false, false},
  };
  // Every frame of both windows meets the same guard.
  movark::widget_window::show_widget(t.app());
  ASSERT_NE(backend.window("widget"), nullptr);
  for (const char* label : {"main", "widget"}) {
    for (const auto& c : cases) {
      auto before = opener->opened().size();
      EXPECT_EQ(backend.page_navigates(label, c.url), c.allowed) << label << " " << c.url;
      EXPECT_EQ(opener->opened().size() - before, c.opened ? 1u : 0u) << label << " " << c.url;
    }
  }

  // New windows are refused in every case; allowed links still go out.
  struct WindowCase {
    std::string url;
    bool opened;
  } windows[] = {
      {link, true},
      {"zozavaza://localhost/index.html", false},
      {"about:blank", false},
      {"https://evil.example/", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<script>alert(1)</script>", false},
  };
  for (const char* label : {"main", "widget"}) {
    for (const auto& c : windows) {
      auto before = opener->opened().size();
      EXPECT_FALSE(backend.page_opens_window(label, c.url)) << label << " " << c.url;
      EXPECT_EQ(opener->opened().size() - before, c.opened ? 1u : 0u) << label << " " << c.url;
    }
  }

  // A failing opener changes nothing: still refused, nothing reported.
  opener->fail_with("no handler");
  EXPECT_FALSE(backend.page_navigates("main", link));
  EXPECT_FALSE(backend.page_opens_window("main", link));
  EXPECT_EQ(backend.window("main")->url, "https://zozavaza.localhost:5173/");
}

TEST(Guards, downloads_are_blob_or_data_addresses_saved_by_a_frame_of_the_programs_own_page) {
  struct Case {
    const char* url;
    const char* page;
    bool allowed;
  } cases[] = {
      {"data:image/png;base64,iVBORw0KGgo=", "zozavaza://localhost/index.html", true},
      {"blob:zozavaza://localhost/6f1c2a8e-0000-4000-8000-000000000000",
       "zozavaza://localhost/index.html#x", true},
      {"DATA:text/csv,a;b", "zozavaza://localhost/", true},
      {"data:image/png;base64,iVBORw0KGgo=", "https://zozavaza.localhost/index.html", false},
      {"data:image/png;base64,iVBORw0KGgo=", "https://evil.example/", false},
      {"data:image/png;base64,iVBORw0KGgo=", "", false},
      {"https://evil.example/a.exe", "zozavaza://localhost/index.html", false},
      {"zozavaza://localhost/index.html", "zozavaza://localhost/index.html", false},
      {"file:///etc/passwd", "zozavaza://localhost/index.html", false},
      {"javascript:alert(1)", "zozavaza://localhost/index.html", false},
      // The frame that follows the link decides, and a blob: names its maker.
      {"data:text/plain,x", "http://zozavaza.localhost:8123/frame.html", false},
      {"blob:http://zozavaza.localhost:8123/6f1c2a8e-0000-4000-8000-000000000000",
       "zozavaza://localhost/index.html", false},
      {"blob:https://evil.example/6f1c2a8e", "zozavaza://localhost/index.html", false},
      {"blob:zozavaza://localhost:8123/6f1c2a8e", "zozavaza://localhost/index.html", false},
      {"blob:null/6f1c2a8e", "zozavaza://localhost/index.html", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(on_download_request(c.url, c.page), c.allowed) << c.url << " from " << c.page;
}

TEST(Guards, a_download_address_the_download_handler_refuses_stays_refused_as_navigation) {
  platform::os::RecordingOpener opener;
  EXPECT_FALSE(on_navigation_request("data:image/png;base64,iVBORw0KGgo=", opener));
  EXPECT_FALSE(on_navigation_request("blob:zozavaza://localhost/6f1c2a8e", opener));
  EXPECT_TRUE(opener.opened().empty());
}
