#include "desktop/src/main/setup.h"

#include "desktop/src/main/guards.h"
#include "desktop/src/main/lifecycle.h"

#if __has_include("platform/url/url.h")
#include "platform/url/url.h"
#define MOVARK_HAVE_URL_PARSER 1
#else
#define MOVARK_HAVE_URL_PARSER 0
#endif

namespace movark::shell {

namespace {

// The steps in their fixed order. Each later module fills its row when it lands:
//   {"boot_ui_patch", ...}          UI-patch crash guard and active patch (ignores its failures)
//   {"load_stored_auth", ...}       stored session into AuthState (a failure means no session)
//   {"boot_release_control", ...}   install bucket and stored release control (logs refusals)
//   {"build_tray", ...}             after the main window: tray state, menu and icon (fatal
//   failures)
//   {"restore_widget", ...}         widget state, reopens the widget when it was visible
const SetupStep kSteps[] = {
    {"create_main_window", create_main_window},
};

}  // namespace

std::span<const SetupStep> setup_steps() { return kSteps; }

platform::Result<void> setup_app(platform::App& app, const ShellServices& services) {
  for (const auto& step : setup_steps()) {
    auto result = step.run(app, services);
    if (!result) return result;
  }
  return {};
}

platform::WindowOptions main_window_options(const ShellServices& services) {
  platform::WindowOptions o;
  o.label = kMainLabel;
  o.url = kMainUrl;  // given to the web view as it stands
  o.title = kMainTitle;
  o.inner_size = {1280, 800};
  o.min_inner_size = platform::Size{960, 640};
  o.resizable = true;
  o.fullscreen = false;
  o.decorations = false;  // the page draws its own title bar
  o.shadow = true;
  o.center = true;
  auto opener = services.opener;
  o.on_navigation = [opener](const std::string& url) {
    return on_navigation_request(url, *opener);
  };
  o.on_new_window = [opener](const std::string& url) {
    return on_new_window_request(url, *opener);
  };
  return o;
}

platform::Result<void> create_main_window(platform::App& app, const ShellServices& services) {
#if MOVARK_HAVE_URL_PARSER
  // A constant: this fails only when the constant is broken.
  if (!platform::url::parse(kMainUrl)) return platform::make_error("statik URL");
#endif
  auto built = app.create_window(main_window_options(services));
  if (!built) return platform::make_error(built.error());
  // Native web view settings go here, right after the build:
  //   apply_webview_settings(**built);   (native webview settings module)
  if (platform::Window* main = app.get_window(kMainLabel))
    main->on_window_event(on_main_window_event);
  return {};
}

}  // namespace movark::shell
