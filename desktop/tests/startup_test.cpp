/*
 * Checks how the shell wires up and starts the application on the in-memory backend. It covers the
 * registrations and states of configure_app, the updater key and User-Agent handling, and the
 * order of the setup steps. It also covers the main window's settings, the crash page shown after
 * repeated page-process ends, and the exit codes of run_app. Startup builds a TestApp with a
 * shared ControlState and a recording opener, so a test can start the hook and inspect windows,
 * tray and states. ProgramRun drives run_app end to end: it posts one task so that in_loop runs
 * inside the event loop and its answer becomes the exit code, and it captures fatal messages in a
 * sink.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <shared_mutex>
#include <thread>

#include "build_options.h"
#include "desktop/config/crash_page.h"
#include "desktop/src/auth_store/auth_file.h"
#include "desktop/src/main/run_app.h"
#include "desktop/src/main/setup.h"
#include "desktop/src/release_control/document.h"
#include "desktop/src/tray/tray.h"
#include "desktop/src/update_binding/binding.h"
#include "desktop/src/widget_window/settings.h"
#include "desktop/src/widget_window/widget.h"
#include "desktop/tests/support/minisign_fixture.h"
#include "desktop/tests/support/session_sample.h"
#include "platform/core/thread.h"
#include "platform/testing/memory_backend.h"

using namespace movark::shell;
using movark::testing::MinisignKeyPair;
using platform::Json;
using platform::testing::MemoryBackend;

namespace {

// Builds the registration entry expected for a managed state of `type`, from the state's type
// name.
std::string state_entry(const std::type_info& type) { return "state:" + platform::type_name(type); }

struct Startup {
  std::shared_ptr<platform::os::RecordingOpener> opener =
      std::make_shared<platform::os::RecordingOpener>();
  // control is created here, not by configure_app, so tests can compare it with the instance the
  // app holds.
  std::shared_ptr<ControlState> control = std::make_shared<ControlState>();
  std::unique_ptr<movark::config::AppContext> context = movark::config::build_app_context();
  // t is declared last because its constructor calls this lambda, which reads context and control
  // through this; members are initialised in declaration order.
  platform::testing::TestApp t{[this](platform::Builder& b) {
    ASSERT_TRUE(configure_app(b, *context, control, "key", ShellServices{opener}));
  }};
};

// run_app on the in-memory backend, with the seams a test needs.
struct ProgramRun {
  std::shared_ptr<platform::os::CapturingSink> sink =
      std::make_shared<platform::os::CapturingSink>();
  RunOptions options;
  // Runs on the UI thread once the loop dispatches; its answer is the exit code.
  std::function<int(MemoryBackend&)> in_loop = [](MemoryBackend&) { return 0; };

  ProgramRun() {
    options.error_sink = sink;
    options.services.opener = std::make_shared<platform::os::RecordingOpener>();
    // Each run gets a fresh backend. The raw pointer stays valid while the backend lives, and the
    // posted task runs only once the loop dispatches.
    options.make_backend = [this] {
      auto backend = std::make_unique<MemoryBackend>();
      MemoryBackend* raw = backend.get();
      // request_exit receives the answer of in_loop, which run_app returns as the exit code when
      // nothing failed earlier.
      raw->post([this, raw] { raw->request_exit(in_loop(*raw)); });
      return platform::Result<std::unique_ptr<platform::Backend>>(std::move(backend));
    };
  }
  int operator()() { return run_app(options); }
};

}  // namespace

// Registration order is the three plugins, then the URI scheme, then the five states, then the
// setup hook and the command dispatcher. It succeeds with an empty key and default ShellServices.
TEST(Startup, registers_plugins_scheme_states_hook_and_dispatcher_in_order) {
  platform::Builder builder(std::make_unique<MemoryBackend>());
  auto context = movark::config::build_app_context();
  ASSERT_TRUE(
      configure_app(builder, *context, std::make_shared<ControlState>(), "", ShellServices{}));
  const std::vector<std::string> expected = {
      "plugin:updater",
      "plugin:process",
      "plugin:notification",
      "scheme:zozavaza",
      state_entry(typeid(AuthState)),
      state_entry(typeid(AppLifecycle)),
      state_entry(typeid(ControlState)),
      state_entry(typeid(UiPatchState)),
      state_entry(typeid(UpdateSlot)),
      "setup",
      "invoke_handler",
  };
  EXPECT_EQ(builder.registrations(), expected);
}

TEST(Startup, states_exist_before_the_hook_and_control_state_is_the_shared_instance) {
  Startup s;
  platform::App& app = s.t.app();
  // The comparison is by pointer: the app holds the very ControlState passed to configure_app, so
  // data that setup stores there is visible to the caller.
  EXPECT_EQ(app.try_state<ControlState>(), s.control);
  EXPECT_NE(app.try_state<AuthState>(), nullptr);
  EXPECT_NE(app.try_state<UiPatchState>(), nullptr);
  EXPECT_NE(app.try_state<UpdateSlot>(), nullptr);
  auto lifecycle = app.try_state<AppLifecycle>();
  ASSERT_NE(lifecycle, nullptr);
  EXPECT_FALSE(lifecycle->quitting.load());
  // Before start no setup step has run, so no window exists yet.
  EXPECT_TRUE(app.window_labels().empty());
  EXPECT_EQ(app.identifier(), "com.movark.desktop");
}

TEST(Startup, updater_key_is_the_pubkey_text_or_empty) {
  struct Case {
    Json plugins;
    std::string key;
  } cases[] = {
      {Json::object(), ""},
      {Json{{"updater", "x"}}, ""},
      {Json{{"updater", Json::array({"pubkey", "k"})}}, ""},
      {Json{{"updater", Json::object()}}, ""},
      {Json{{"updater", {{"pubkey", 5}}}}, ""},
      {Json{{"updater", {{"pubkey", nullptr}}}}, ""},
      {Json{{"updater", {{"pubkey", "k1"}}}}, "k1"},
      {Json(nullptr), ""},
  };
  // Unlike updater_pubkey, updater_public_key turns every missing or non-string case into an empty
  // text.
  for (const auto& c : cases) EXPECT_EQ(updater_public_key(c.plugins), c.key) << c.plugins.dump();
  // The built-in configuration carries the key fixed at build time.
  EXPECT_EQ(updater_public_key(movark::config::build_app_context()->config.plugins),
            build_options::kUpdaterPubkey);
  EXPECT_EQ(updater_user_agent(), "Movark/1.0.21");
}

TEST(Startup, updater_refuses_a_user_agent_that_is_no_header_value) {
  auto context = movark::config::build_app_context();
  auto control = std::make_shared<ControlState>();
  struct Case {
    std::string agent;
    bool valid;
  } cases[] = {
      {"Movark/1.0.21", true},
      {"Movark/1.0.21 (tab\there)", true},
      {"Movark/1.0.21\r\nX-Injected: 1", false},
      {"Movark\n", false},
      {std::string("Movark\0", 7), false},
      {"Movark\x7f", false},
  };
  // CR, LF, NUL and DEL make the agent refused, while a tab is accepted. The NUL case is built
  // with an explicit length of 7 so the byte is kept.
  for (const auto& c : cases) {
    auto config = movark::update_binding::updater_plugin_config(*context, c.agent, "key", control);
    ASSERT_EQ(config.ok(), c.valid) << c.agent;
    if (c.valid) {
      EXPECT_EQ(config->headers,
                (std::vector<std::pair<std::string, std::string>>{{"User-Agent", c.agent}}));
    } else {
      EXPECT_EQ(config.error(), "static User-Agent header is valid");
    }
  }
}

TEST(Setup, opens_the_main_window_once_with_its_fixed_settings) {
  Startup s;
  ASSERT_TRUE(s.t.start());
  ASSERT_TRUE(s.t.start());  // the hook runs once
  auto& backend = s.t.backend();
  // Only the main window is created, even though start was called twice.
  EXPECT_EQ(backend.windows_created, std::vector<std::string>{"main"});
  auto* main = backend.window("main");
  ASSERT_NE(main, nullptr);
  const auto& o = main->options;
  EXPECT_EQ(o.url, "zozavaza://localhost/index.html");
  EXPECT_EQ(o.title, "Movark");
  EXPECT_EQ(o.inner_size, (platform::Size{1280, 800}));
  // With the 1920 x 1040 work area, centring the 1280 x 800 window gives x = (1920 - 1280) / 2 =
  // 320 and y = (1040 - 800) / 2 = 120.
  EXPECT_EQ(o.min_inner_size, (platform::Size{960, 640}));
  EXPECT_FALSE(o.decorations);
  EXPECT_TRUE(o.shadow);
  EXPECT_TRUE(o.center);
  EXPECT_TRUE(o.resizable);
  EXPECT_FALSE(o.fullscreen);
  EXPECT_TRUE(o.visible);
  EXPECT_TRUE(o.focused);
  EXPECT_FALSE(o.skip_taskbar);  // the badge needs the taskbar button
  EXPECT_FALSE(o.always_on_top);
  EXPECT_TRUE(o.on_navigation);
  EXPECT_TRUE(o.on_new_window);
  ASSERT_TRUE(o.on_download);
  // The download callback returns true for a data: URL started from the app's own page.
  EXPECT_TRUE(
      o.on_download("data:image/png;base64,iVBORw0KGgo=", "zozavaza://localhost/index.html"));
  // Centred in the work area of the 1920 x 1040 test monitor.
  EXPECT_EQ(main->position, (platform::PhysicalPosition{320, 120}));
  // The window-event handler is on: a close request only hides it.
  EXPECT_TRUE(backend.request_close("main"));
  // The window still exists after the close request; it has only been hidden.
  EXPECT_FALSE(backend.window("main")->visible);
}

TEST(Setup, steps_run_in_their_fixed_order) {
  std::vector<std::string> names;
  for (const auto& step : setup_steps()) names.emplace_back(step.name);
  const std::vector<std::string> expected = {
      "boot_ui_patch",      "load_stored_auth", "boot_release_control",
      "create_main_window", "build_tray",       "restore_widget",
  };
  EXPECT_EQ(names, expected);
}

// The orders that matter, by what is in place when the main window is built:
// a window that fails to build stops the hook right there.
TEST(Setup, session_and_release_control_are_in_place_before_the_main_window_tray_after) {
  // A real key pair lets the release-control document written below pass verification, so
  // boot_release_control loads it.
  MinisignKeyPair keys;
  auto context = movark::config::build_app_context();
  // Both the configuration's updater pubkey and configure_app get the same test key.
  context->config.plugins["updater"]["pubkey"] = keys.public_key_text();
  auto control = std::make_shared<ControlState>();
  platform::testing::TestApp t([&](platform::Builder& b) {
    ASSERT_TRUE(configure_app(b, *context, control, keys.public_key_text(),
                              ShellServices{std::make_shared<platform::os::RecordingOpener>()}));
  });
  platform::App& app = t.app();
  const std::filesystem::path data = *app.app_data_dir();
  std::filesystem::create_directories(data);
  const std::string document = R"({"schema":1,"generatedAt":"2025-02-01T00:00:00Z"})";
  // Document and signature are written next to each other in the app data directory as
  // release-control.json and release-control.json.sig.
  std::ofstream(data / "release-control.json", std::ios::binary) << document;
  std::ofstream(data / "release-control.json.sig", std::ios::binary) << keys.sign(document);
  ASSERT_TRUE(movark::auth_store::write_auth_file(
      movark::auth_store::session_file(app),
      movark::auth_store::stored_auth_to_json(movark::testing::sample_auth())));
  // The widget was open when the program last ended.
  std::ofstream(data / "widget.json", std::ios::binary) << R"({"visible":true})";

  // Making window creation fail stops the hook at create_main_window. What is loaded at that point
  // shows which steps ran before it.
  t.backend().faults.create_window = "no display";
  auto result = t.start();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "no display");
  // The stored session and the release-control document are both in place, so those steps ran
  // before the main window.
  EXPECT_EQ(app.state<AuthState>().copy_session(), movark::testing::sample_auth());
  {
    std::shared_lock lock(control->lock);
    ASSERT_NE(control->control, nullptr);
    EXPECT_EQ(control->control->generatedAt, "2025-02-01T00:00:00Z");
  }
  // No window, no tray and no tray or widget state: build_tray and restore_widget come later and
  // never ran.
  EXPECT_TRUE(app.window_labels().empty());
  EXPECT_EQ(t.backend().tray(), nullptr);
  EXPECT_EQ(app.try_state<movark::tray::TrayState>(), nullptr);
  EXPECT_EQ(app.try_state<movark::widget_window::WidgetState>(), nullptr);
}

TEST(Setup, tray_and_widget_come_after_the_main_window) {
  Startup s;
  const std::filesystem::path data = *s.t.app().app_data_dir();
  std::filesystem::create_directories(data);
  // A stored visible widget makes restore_widget open a second window after main.
  std::ofstream(data / "widget.json", std::ios::binary) << R"({"visible":true})";
  ASSERT_TRUE(s.t.start());
  EXPECT_EQ(s.t.backend().windows_created, (std::vector<std::string>{"main", "widget"}));
  EXPECT_NE(s.t.backend().tray(), nullptr);
}

TEST(Setup, a_window_whose_page_keeps_dying_shows_the_built_in_page_under_the_page_policy) {
  Startup s;
  ASSERT_TRUE(s.t.start());
  movark::widget_window::show_widget(s.t.app());
  auto& backend = s.t.backend();
  // Fetches url from the backend and returns its Content-Security-Policy header, or "none" when
  // the fetch fails or the header is absent.
  auto policy = [&](const std::string& url) {
    auto r = backend.fetch(url);
    EXPECT_TRUE(r) << url;
    for (const auto& [name, value] : r ? r->headers : decltype(r->headers){})
      if (name == "Content-Security-Policy") return value;
    return std::string("none");
  };
  const std::string page_policy = policy("zozavaza://localhost/index.html");
  ASSERT_NE(page_policy, "none");

  // For each window, the first page-process end reloads its own page and the second switches it to
  // the crash page under __crashed/ with the same file name.
  for (const char* name : {"index.html", "widget.html"}) {
    SCOPED_TRACE(name);
    const std::string label = std::string(name) == "index.html" ? "main" : "widget";
    const std::string own = std::string("zozavaza://localhost/") + name;
    const std::string crash = std::string("zozavaza://localhost/__crashed/") + name;
    backend.page_process_ends(label);
    EXPECT_EQ(backend.window(label)->url, own);
    backend.page_process_ends(label);
    EXPECT_EQ(backend.window(label)->url, crash);
    // Switching to the crash page is not recorded as a refused navigation.
    EXPECT_TRUE(backend.window(label)->refused_navigations.empty());

    auto page = backend.fetch(crash);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    const std::string html(page->body.begin(), page->body.end());
    EXPECT_NE(html.find(movark::config::kCrashPageText), std::string::npos);
    // The crash page links back to the window's own page.
    EXPECT_NE(html.find(std::string("href=\"/") + name + "\""), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);  // nothing the policy would refuse
    // The crash page is served under the same policy as the main page.
    EXPECT_EQ(policy(crash), page_policy);
  }
  // Only the windows' pages have one; anything else there is served as usual.
  auto other = backend.fetch("zozavaza://localhost/__crashed/other.html");
  ASSERT_TRUE(other);
  EXPECT_EQ(std::string(other->body.begin(), other->body.end())
                .find(std::string(movark::config::kCrashPageText)),
            std::string::npos);
}

TEST(RunApp, runs_the_loop_after_the_hook_and_ends_with_its_exit_code) {
  ProgramRun run;
  std::size_t stack = 0;
  std::thread::id config_thread;
  // Wraps the thread runner to record the requested stack size and the thread the body runs on,
  // while still using the platform helper.
  run.options.run_on_thread = [&](std::size_t bytes, const std::function<void()>& body) {
    stack = bytes;
    return platform::run_on_thread_with_stack(bytes, [&] {
      config_thread = std::this_thread::get_id();
      body();
    });
  };
  bool main_window_seen = false;
  run.in_loop = [&](MemoryBackend& b) {
    main_window_seen = b.window("main") != nullptr;
    return 7;
  };
  EXPECT_EQ(run(), 7);
  EXPECT_TRUE(main_window_seen);
  // 8 MiB is 8 * 1024 * 1024 = 8388608 bytes.
  EXPECT_EQ(stack, 8u * 1024 * 1024);
  // Configuration runs on the extra thread, not on the test's own thread.
  EXPECT_NE(config_thread, std::this_thread::get_id());
  EXPECT_TRUE(run.sink->lines().empty());
}

// Each block makes one start-up stage fail and expects exit code 101 with one sink line naming
// that stage.
TEST(RunApp, fatal_start_up_failures_write_one_line_and_exit_101) {
  {
    ProgramRun run;
    bool built = false;
    // A thread that cannot be started ends the run before build_context is ever called.
    run.options.run_on_thread = [](std::size_t,
                                   const std::function<void()>&) -> platform::Result<void> {
      return platform::make_error("EAGAIN");
    };
    run.options.build_context = [&] {
      built = true;
      return movark::config::build_app_context();
    };
    EXPECT_EQ(run(), 101);
    EXPECT_EQ(run.sink->lines(),
              std::vector<std::string>{"unable to create thread with 8MiB stack"});
    EXPECT_FALSE(built);
  }
  {
    ProgramRun run;
    // The exception is caught and its message appended after the configuration-failure text.
    run.options.build_context = []() -> std::unique_ptr<movark::config::AppContext> {
      throw std::runtime_error("bad icon");
    };
    EXPECT_EQ(run(), 101);
    EXPECT_EQ(run.sink->lines(),
              std::vector<std::string>{"creating the application configuration failed: bad icon"});
  }
  {
    ProgramRun run;
    run.options.build_context = [] {
      auto c = movark::config::build_app_context();
      // An empty identifier is reported through the running-error message.
      c->config.identifier.clear();
      return c;
    };
    EXPECT_EQ(run(), 101);
    EXPECT_EQ(run.sink->lines(),
              std::vector<std::string>{
                  "error while running Movark application: application identifier missing"});
  }
  {
    ProgramRun run;
    // Wraps the default factory so the usual backend and loop task are kept and only window
    // creation fails; this surfaces as a setup hook error.
    auto backend_factory = run.options.make_backend;
    run.options.make_backend = [backend_factory] {
      auto backend = backend_factory();
      static_cast<MemoryBackend&>(**backend).faults.create_window = "no display";
      return backend;
    };
    EXPECT_EQ(run(), 101);
    EXPECT_EQ(run.sink->lines(),
              std::vector<std::string>{
                  "Failed to setup app: error encountered during setup hook: no display"});
  }
  {
    ProgramRun run;
    run.options.make_backend = [] {
      return platform::Result<std::unique_ptr<platform::Backend>>(
          platform::make_error("cannot open display"));
    };
    EXPECT_EQ(run(), 101);
    EXPECT_EQ(
        run.sink->lines(),
        std::vector<std::string>{"error while running Movark application: cannot open display"});
  }
  {
    ProgramRun run;
    bool loop_ran = false;
    run.in_loop = [&](MemoryBackend&) {
      loop_ran = true;
      return 0;
    };
    // The User-Agent is refused before the event loop starts, so in_loop never runs.
    run.options.user_agent = "Movark/1.0.21\r\nX-Injected: 1";
    EXPECT_EQ(run(), 101);
    EXPECT_EQ(run.sink->lines(), std::vector<std::string>{"static User-Agent header is valid"});
    EXPECT_FALSE(loop_ran);
  }
}
