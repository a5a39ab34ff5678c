// The page's five commands on the in-memory backend, with the real package
// where it installs and a stand-in where the package must be held running.
#include <sys/stat.h>

#include "platform/os/registry.h"
#include "platform/testing/memory_backend.h"
#include "setup/config/setup_context.h"
#include "setup/src/main/carried_package.h"
#include "setup/src/main/install.h"
#include "setup/src/main/package.h"
#include "setup/src/main/page_watch.h"
#include "setup/src/main/setup_main.h"
#include "setup/tests/setup_env.h"

namespace movark::setup::testing {
namespace {

using platform::testing::TestApp;

// Each test gets a TestApp built through configure_setup, with a fresh InstallSlot. By default the
// TestApp carries the real package.
class CommandsTest : public SetupEnv {
 protected:
  void SetUp() override {
    SetupEnv::SetUp();
    start_with(carried_package());
  }

  // Tests inside loops call this again to start clean. app_ is reset first, so the earlier
  // application and the hooks that hold the earlier slot are gone before slot_ and app_ are
  // replaced.
  void start_with(std::span<const uint8_t> package) {
    app_.reset();
    slot_ = std::make_shared<InstallSlot>();
    app_ = std::make_unique<TestApp>(
        [&](platform::Builder& b) { configure_setup(b, context_, slot_, package, temp_folder()); });
    auto started = app_->start();
    ASSERT_TRUE(started) << started.error();
  }

  // Invokes a command synchronously from window "main". The arguments default to an empty JSON
  // object.
  platform::testing::InvokeOutcome call(const std::string& command,
                                        platform::Json args = platform::Json::object()) {
    return app_->invoke("main", command, std::move(args));
  }

  // This stays empty until the application has been asked to exit, so EXPECT_FALSE(exit_code())
  // means the setup is still running.
  std::optional<int> exit_code() { return app_->backend().exit_code(); }

  AppContext context_ = generated_setup_context(page_tables());
  std::shared_ptr<InstallSlot> slot_;
  std::unique_ptr<TestApp> app_;
  std::vector<uint8_t> fake_ = read_bytes(FAKE_PACKAGE);
};

TEST_F(CommandsTest, hook_opens_the_one_frameless_centred_window) {
  auto* w = app_->backend().window("main");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(app_->backend().windows_created, std::vector<std::string>{"main"});
  EXPECT_EQ(w->url, "movark-setup://localhost/index.html");
  EXPECT_EQ(w->options.title, "Movark");
  EXPECT_EQ(w->options.inner_size, (platform::Size{660, 440}));
  EXPECT_TRUE(w->options.center);
  EXPECT_FALSE(w->options.decorations);
  EXPECT_FALSE(w->options.resizable);
  EXPECT_FALSE(w->options.maximizable);
  ASSERT_TRUE(w->options.icon);
  EXPECT_EQ(w->options.icon->width, 16);
  // 1024 bytes of RGBA at 16 pixels wide is 16 × 16 × 4, so the icon is square.
  EXPECT_EQ(w->options.icon->rgba.size(), 1024u);
}

TEST_F(CommandsTest, closing_the_window_ends_the_program_with_zero) {
  // No install is running here, so the close is not refused, and the window's destruction ends the
  // program.
  app_->backend().request_close("main");
  EXPECT_EQ(exit_code(), 0);
}

TEST_F(CommandsTest, version_answers_whatever_is_installed_and_ignores_arguments) {
  // The extra argument must not change the answer.
  auto out = call("version", {{"anything", 1}});
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.value, "1.0.21");
}

TEST_F(CommandsTest, unknown_command_is_not_found) {
  // Command names match exactly: "Install" is not "install".
  auto out = call("Install");
  ASSERT_FALSE(out.ok);
  EXPECT_EQ(out.error(), "Command Install not found");
}

TEST_F(CommandsTest, install_then_launch_starts_the_installed_program) {
  // A successful install answers null and leaves the setup running. Only launch ends it.
  auto installed = call("install", {{"ignored", true}});
  ASSERT_TRUE(installed.ok) << installed.error();
  EXPECT_TRUE(installed.value.is_null());
  EXPECT_FALSE(exit_code());

  // The installed program, swapped for one that leaves a mark when started.
  fs::path mark = root_ / "started";
  fs::path program = program_folder() / "Movark";
  // The script writes its argument count ($#) into the mark, so "0\n" below shows that nothing was
  // passed.
  write_text(program, "#!/bin/sh\necho \"$#\" > '" + mark.string() + "'\n");
  ::chmod(program.c_str(), 0755);

  auto launched = call("launch");
  ASSERT_TRUE(launched.ok) << launched.error();
  EXPECT_EQ(exit_code(), 0);
  // The started program runs apart from the setup, so the test waits until its mark is written and
  // non-empty.
  ASSERT_TRUE(wait_for([&] { return fs::exists(mark) && !read_text(mark).empty(); }));
  EXPECT_EQ(read_text(mark), "0\n");  // started without arguments
}

TEST_F(CommandsTest, launch_starts_whatever_program_name_an_install_recorded) {
  // Earlier installs recorded another name; they stay startable.
  for (const char* name : {"Movark", "movark_desktop", "Movark Desktop"}) {
    SCOPED_TRACE(name);
    start_with(carried_package());
    fs::path mark = root_ / (std::string(name) + ".started");
    fs::create_directories(program_folder());
    fs::path program = program_folder() / name;
    write_text(program, "#!/bin/sh\necho started > '" + mark.string() + "'\n");
    ::chmod(program.c_str(), 0755);
    ASSERT_TRUE(platform::os::set_values(
        kUninstallKey, {{"InstallLocation", {"REG_SZ", program_folder().string()}},
                        {"MainBinaryName", {"REG_SZ", name}}}));
    auto launched = call("launch");
    ASSERT_TRUE(launched.ok) << launched.error();
    EXPECT_EQ(exit_code(), 0);
    EXPECT_TRUE(wait_for([&] { return read_text(mark) == "started\n"; }));
  }
}

TEST_F(CommandsTest, launch_failures_keep_the_setup_open) {
  // With no uninstall entry there is nothing to start.
  auto out = call("launch");
  ASSERT_FALSE(out.ok);
  EXPECT_EQ(out.error(), "installed app not found");

  // The entry names a folder that does not exist. The error carries the operating system's text
  // and code, and the program does not exit.
  ASSERT_TRUE(platform::os::set_values(
      kUninstallKey, {{"InstallLocation", {"REG_SZ", (root_ / "nowhere").string()}},
                      {"MainBinaryName", {"REG_SZ", "movark_desktop"}}}));
  out = call("launch");
  ASSERT_FALSE(out.ok);
  EXPECT_EQ(out.error(), "cannot start app: No such file or directory (os error 2)");
  EXPECT_FALSE(exit_code());
}

TEST_F(CommandsTest, failed_install_answers_the_install_text) {
  // A regular file where the program folder belongs makes the real package fail with exit code 1.
  // That text becomes the command's error.
  write_text(program_folder(), "in the way");
  auto out = call("install");
  ASSERT_FALSE(out.ok);
  EXPECT_EQ(out.error(), "setup exited with an error (exit code: 1)");
  EXPECT_FALSE(exit_code());
}

TEST_F(CommandsTest, fallback_classic_starts_the_package_interactively_and_ends) {
  // The interactive package is started and the setup ends with 0 without waiting for it.
  auto out = call("fallback_classic");
  ASSERT_TRUE(out.ok) << out.error();
  EXPECT_EQ(exit_code(), 0);
  // No display here: the package's window gives up and its log says which mode ran.
  ASSERT_TRUE(wait_for([&] { return !read_text(package_log()).empty(); }));
  EXPECT_NE(read_text(package_log()).find("mode=interactive"), std::string::npos);
  EXPECT_EQ(read_text(package_log()).find("mode=silent"), std::string::npos);
  // Unlike the silent road, the package file stays on disk after an interactive start.
  EXPECT_EQ(package_files().size(), 1u);  // left for the user's installer
}

TEST_F(CommandsTest, fallback_classic_failure_keeps_the_setup_open) {
  // With the private temporary folder gone, the package cannot be written. The error is answered
  // and the setup stays open.
  fs::remove_all(private_tmp());
  auto out = call("fallback_classic");
  ASSERT_FALSE(out.ok);
  EXPECT_EQ(out.error().rfind("cannot write temp file: ", 0), 0u) << out.error();
  EXPECT_FALSE(exit_code());
}

class HeldInstallTest : public CommandsTest {
 protected:
  void SetUp() override {
    SetupEnv::SetUp();
    start_with(fake_);
    hold_ = root_ / "release";
    args_ = root_ / "args";
    ::setenv("FAKE_PACKAGE_HOLD", hold_.c_str(), 1);
    ::setenv("FAKE_PACKAGE_ARGS", args_.c_str(), 1);
  }
  void TearDown() override {
    // Writing hold_ releases any package still waiting before the application is torn down.
    // Otherwise its process could wait forever.
    write_text(hold_, "");
    ::unsetenv("FAKE_PACKAGE_HOLD");
    ::unsetenv("FAKE_PACKAGE_ARGS");
    app_.reset();
    CommandsTest::TearDown();
  }
  // Starts an install and waits until its package runs.
  std::shared_ptr<platform::testing::InvokeOutcome> start_install() {
    // The outcome fills in later. The args_ file appears once the package process has started.
    auto out = app_->invoke_async("main", "install");
    EXPECT_TRUE(wait_for([&] { return fs::exists(args_); }));
    return out;
  }
  fs::path hold_, args_;
};

TEST_F(HeldInstallTest, one_install_at_a_time_and_nothing_ends_it) {
  // The version matches, but there is no location or binary name. The held install therefore ends
  // with "installed app not found" once released.
  ASSERT_TRUE(platform::os::set_values(kUninstallKey, {{"DisplayVersion", {"REG_SZ", "1.0.21"}}}));
  auto first = start_install();
  // While the slot is taken, every command that would start or end something is refused with the
  // same text.
  for (const char* command : {"install", "launch", "fallback_classic"}) {
    SCOPED_TRACE(command);
    auto out = call(command);
    ASSERT_FALSE(out.ok);
    EXPECT_EQ(out.error(), "an install is already running");
  }
  EXPECT_FALSE(exit_code());
  EXPECT_FALSE(first->answered);

  write_text(hold_, "");
  // Pumps the event loop until the asynchronous install has answered.
  ASSERT_TRUE(app_->backend().pump_until([&] { return first->answered; }));
  ASSERT_FALSE(first->ok);
  EXPECT_EQ(first->error(), "installed app not found");
  // Free again.
  auto again = call("launch");
  EXPECT_EQ(again.error(), "installed app not found");
}

TEST_F(HeldInstallTest, ending_while_the_package_runs_neither_hangs_nor_leaves_the_file) {
  auto install = start_install();
  // The package file is already gone while the package still runs.
  EXPECT_TRUE(package_files().empty());  // the running package keeps its image

  // The user's close is refused while the package runs; the program can still end.
  EXPECT_TRUE(app_->backend().request_close("main"));
  EXPECT_FALSE(exit_code());
  // Exiting the application directly still works during an install. Only the user's close is
  // blocked.
  app_->app().exit(0);
  EXPECT_EQ(exit_code(), 0);
  // What the program does once its loop has ended: stop waiting, then end.
  auto begin = std::chrono::steady_clock::now();
  // The package is still held here. The wait must be cancelled so that tearing down returns within
  // the 5 seconds checked below.
  slot_->cancel_wait();
  app_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
  EXPECT_TRUE(package_files().empty());
}

const std::string kPage = "movark-setup://localhost/index.html";
const std::string kInstallStopped = "movark-setup://localhost/__stopped/install.html";
const std::string kCrashed = "movark-setup://localhost/__stopped/crashed.html";

// Gives "(none)" when there is no response, so a failing expectation still prints something
// readable.
std::string body_of(const std::optional<platform::SchemeResponse>& response) {
  return response ? std::string(response->body.begin(), response->body.end()) : "(none)";
}

// Returns the first header with exactly this name, or "" when there is no response or no such
// header.
std::string header_of(const std::optional<platform::SchemeResponse>& response,
                      const std::string& name) {
  if (response)
    for (const auto& [key, value] : response->headers)
      if (key == name) return value;
  return "";
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(HeldInstallTest, a_page_that_ends_during_an_install_gives_way_to_the_built_in_page) {
  struct Case {
    const char* name;
    bool installs;  // the package leaves an installed program behind
    const char* lang;
    const char* end_heading;
    const char* end_detail;  // the error text, or the link back with the end
  } cases[] = {
      {"finished", true, "az", "Quraşdırma tamamlandı", "href=\"/index.html#lang=az\""},
      {"failed", false, "tr", "Kurulum tamamlanamadı",
       "registered version is None, expected 1.0.21"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start_with(fake_);
    // Each case starts from a fresh application with no held files and no uninstall entry, so the
    // earlier case's results cannot leak in.
    fs::remove(args_);
    fs::remove(hold_);
    (void)platform::os::delete_key(kUninstallKey);
    if (c.installs) {
      fs::create_directories(program_folder());
      write_text(program_folder() / "Movark", "");
      ASSERT_TRUE(platform::os::set_values(
          kUninstallKey, {{"DisplayVersion", {"REG_SZ", "1.0.21"}},
                          {"InstallLocation", {"REG_SZ", program_folder().string()}},
                          {"MainBinaryName", {"REG_SZ", "Movark"}}}));
    }
    auto& window = *app_->backend().window("main");
    // The language goes into the fragment so the setup can note it before the page's process ends.
    window.url = kPage + "#lang=" + c.lang;  // the page keeps its language in its address
    // A page loaded again asks where the install stands, before, while and after it runs.
    auto state = [&] { return call("install_state", {{"ignored", 1}}).value; };
    EXPECT_EQ(state(), (platform::Json{{"state", "idle"}, {"error", nullptr}}));
    auto install = start_install();
    EXPECT_EQ(state(), (platform::Json{{"state", "running"}, {"error", nullptr}}));

    // The engine forgets the page's address once its process has ended.
    window.url.clear();
    app_->backend().page_process_ends("main");
    EXPECT_EQ(window.url, kInstallStopped);
    EXPECT_EQ(window.reloads, 0);  // a fresh page would offer to install again
    auto page = app_->backend().fetch(window.url);
    const std::string html = body_of(page);
    EXPECT_TRUE(has(html, std::string("<html lang=\"") + c.lang + "\">")) << html;
    EXPECT_FALSE(has(html, "<script")) << html;
    EXPECT_FALSE(has(html, "href=\"/index.html")) << html;  // nothing to go back to yet
    // The built-in page's policy starts by denying everything.
    EXPECT_EQ(header_of(page, "Content-Security-Policy").rfind("default-src 'none';", 0), 0u);

    // Closing is refused, and the built-in page's own process ending shows it again.
    EXPECT_TRUE(app_->backend().request_close("main"));
    // Ending the built-in page's own process leads to the same built-in page again, still without
    // a reload.
    app_->backend().page_process_ends("main");
    EXPECT_EQ(window.url, kInstallStopped);
    EXPECT_EQ(window.reloads, 0);
    EXPECT_FALSE(exit_code());

    // The install runs on; its end replaces the built-in page's text.
    window.url = kInstallStopped + "?seen";
    write_text(hold_, "");
    ASSERT_TRUE(app_->backend().pump_until([&] { return window.url == kInstallStopped; }));
    EXPECT_TRUE(install->answered);
    EXPECT_EQ(install->ok, c.installs);
    const std::string ended = body_of(app_->backend().fetch(window.url));
    EXPECT_TRUE(has(ended, c.end_heading)) << ended;
    EXPECT_TRUE(has(ended, c.end_detail)) << ended;
    EXPECT_FALSE(has(ended, "<script")) << ended;
    const platform::Json end =
        c.installs ? platform::Json{{"state", "done"}, {"error", nullptr}}
                   : platform::Json{{"state", "failed"}, {"error", install->error()}};
    EXPECT_EQ(state(), end);

    // Over: closing ends the setup.
    EXPECT_FALSE(app_->backend().request_close("main"));
    EXPECT_EQ(exit_code(), 0);
  }
}

TEST_F(CommandsTest, a_page_that_ends_outside_an_install_reloads_then_shows_the_crash_page) {
  auto& window = *app_->backend().window("main");
  window.url = kPage + "#lang=tr";
  // This call is made while the address names tr. The crash page below still speaks Turkish,
  // although the address no longer names the language.
  ASSERT_TRUE(call("version").ok);
  window.url = kPage;  // the address as the engine tells it after the end
  // An hour ahead, nothing earlier counts as a recent end, so the first end only reloads.
  app_->backend().advance_clock(std::chrono::hours(1));
  app_->backend().page_process_ends("main");
  EXPECT_EQ(window.reloads, 1);
  EXPECT_EQ(window.url, kPage);

  // A second end 5 seconds after the first does not reload again. The window is sent to the
  // built-in crash page instead.
  app_->backend().advance_clock(std::chrono::seconds(5));
  app_->backend().page_process_ends("main");
  EXPECT_EQ(window.reloads, 1);
  ASSERT_EQ(window.url, kCrashed);
  const std::string html = body_of(app_->backend().fetch(window.url));
  EXPECT_TRUE(has(html, "Kurulum sayfası kısa süre içinde iki kez")) << html;
  EXPECT_TRUE(has(html, "href=\"/index.html#lang=tr\"")) << html;
  EXPECT_FALSE(has(html, "<script")) << html;
  // No install: closing ends the setup as ever.
  EXPECT_FALSE(app_->backend().request_close("main"));
  EXPECT_EQ(exit_code(), 0);
}

// The language is taken only from a lang key in the fragment, even among other keys. A language
// the setup does not speak (de) becomes en. Another key, a query string or no fragment gives
// nothing.
TEST(PageLanguage, the_address_names_a_language_the_setup_speaks) {
  struct Case {
    const char* url;
    std::optional<std::string_view> want;
  } cases[] = {
      {"movark-setup://localhost/index.html#lang=az", "az"},
      {"movark-setup://localhost/index.html#state=done&lang=tr", "tr"},
      {"movark-setup://localhost/index.html#lang=de", "en"},
      {"movark-setup://localhost/index.html#language=tr", std::nullopt},
      {"movark-setup://localhost/index.html?lang=tr", std::nullopt},
      {"movark-setup://localhost/index.html", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(address_language(c.url), c.want) << c.url;
}

// LANGUAGE wins over LC_ALL, and LC_ALL over LANG. From a colon list the first entry counts. C, or
// no setting at all, gives en.
TEST(PageLanguage, without_an_address_the_system_decides) {
  struct Case {
    const char* language;  // LANGUAGE
    const char* lc_all;    // LC_ALL
    const char* lang;      // LANG
    const char* want;
  } cases[] = {
      {nullptr, nullptr, "az_AZ.UTF-8", "az"}, {nullptr, "tr_TR.UTF-8", "az_AZ.UTF-8", "tr"},
      {"az:tr", "tr_TR.UTF-8", nullptr, "az"}, {nullptr, nullptr, "C.UTF-8", "en"},
      {nullptr, nullptr, nullptr, "en"},
  };
  // The host's values are saved and cleared, LC_MESSAGES included, so the outside environment
  // cannot steer the cases. They are restored at the end.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    ::unsetenv(name);
  }
  // A null value unsets the variable.
  auto put = [](const char* name, const char* value) {
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  };
  for (const auto& c : cases) {
    put("LANGUAGE", c.language);
    put("LC_ALL", c.lc_all);
    put("LANG", c.lang);
    EXPECT_EQ(system_language(), c.want) << (c.lang ? c.lang : "(no LANG)");
  }
  for (const auto& [name, value] : saved) put(name, value ? value->c_str() : nullptr);
}

TEST(StoppedPage, an_install_error_is_shown_as_text) {
  // Markup in an install error must come out escaped as text, never as live tags.
  const std::string html =
      stopped_page_html(StoppedPageKind::InstallFailed, "en", "cannot start setup: <b>\"x\" & y");
  EXPECT_TRUE(has(html, "cannot start setup: &lt;b&gt;&quot;x&quot; &amp; y")) << html;
  EXPECT_FALSE(has(html, "<b>")) << html;
}

}  // namespace
}  // namespace movark::setup::testing
