#include "desktop/src/main/setup.h"

#include "desktop/src/auth_store/auth_file.h"
#include "desktop/src/auth_store/commands.h"
#include "desktop/src/main/crash_page.h"
#include "desktop/src/main/guards.h"
#include "desktop/src/main/lifecycle.h"
#include "desktop/src/main/states.h"
#include "desktop/src/main/webview_settings.h"
#include "desktop/src/release_control/apply.h"
#include "desktop/src/tray/tray.h"
#include "desktop/src/ui_patch/store.h"
#include "desktop/src/widget_window/widget.h"
#include "platform/core/trace.h"
#include "platform/url/url.h"

namespace movark::shell {

namespace {

// UI-patch crash guard and active patch; ignores its failures.
platform::Result<void> boot_ui_patch_step(platform::App& app, const ShellServices& services) {
  ui_patch::boot_ui_patch(app, services.updater_pubkey);
  return {};
}

platform::Result<void> load_stored_session(platform::App& app, const ShellServices&) {
  auth_store::load_session_at_start(auth_store::session_file(app), app.state<AuthState>());
  return {};
}

platform::Result<void> boot_release_control_step(platform::App& app,
                                                 const ShellServices& services) {
  release_control::boot_release_control(
      release_control::release_control_env(app, services.updater_pubkey), app.state<ControlState>(),
      app.state<UiPatchState>());
  return {};
}

platform::Result<void> build_tray_step(platform::App& app, const ShellServices&) {
  return tray::build_tray(app);
}

// The fixed order: what the page reads at its first load (the stored session,
// the release-control document) is in place before the main window exists;
// the tray and the widget come after it.
const SetupStep kSteps[] = {
    {"boot_ui_patch", boot_ui_patch_step},
    {"load_stored_auth", load_stored_session},
    {"boot_release_control", boot_release_control_step},
    {"create_main_window", create_main_window},
    {"build_tray", build_tray_step},
    {"restore_widget", widget_window::restore_widget},
};

}  // namespace

std::span<const SetupStep> setup_steps() { return kSteps; }

platform::Result<void> setup_app(platform::App& app, const ShellServices& services) {
  for (const auto& step : setup_steps()) {
    auto result = step.run(app, services);
    if (platform::trace::enabled()) platform::trace::mark("step " + std::string(step.name));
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
  o.on_download = on_download_request;
  o.crash_page_url = crash_page_url(kMainUrl);
  return o;
}

platform::Result<void> create_main_window(platform::App& app, const ShellServices& services) {
  // A constant: this fails only when the constant is broken.
  if (!platform::url::parse(kMainUrl)) return platform::make_error("statik URL");
  auto built = app.create_window(main_window_options(services));
  if (!built) return platform::make_error(built.error());
  apply_webview_settings(app, kMainLabel);
  if (platform::Window* main = app.get_window(kMainLabel))
    main->on_window_event(on_main_window_event);
  return {};
}

}  // namespace movark::shell
