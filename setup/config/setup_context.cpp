/*
 * Assembles the setup program's application context from constants. It sets up one window "main"
 * that is not created at start, centred, fixed in size and undecorated, along with package
 * details, a 16 x 16 icon and the permission table. The page tables go to a shared PageStore that
 * starts from the same policy string as the config. window_options turns a window entry into
 * platform options that load the entry's page from the program's own scheme and keep navigation on
 * it.
 */
#include "setup/config/setup_context.h"

#include "setup/config/command_grants.h"
#include "setup/config/stopped_page.h"

namespace movark::setup {

namespace {

// The program icon's 16 x 16 image.
constexpr uint8_t kIcon16[] = {
#include "setup/config/icon_16.inc"
};

}  // namespace

AppContext generated_setup_context(const PageTables& tables) {
  AppContext ctx;
  ctx.config.product_name = "Movark Kurulum";
  ctx.config.version = "1.0.21";
  ctx.config.identifier = "com.movark.setup";
  WindowEntry main;
  main.label = "main";
  main.page = "index.html";
  main.title = "Movark";
  main.inner_size = {660, 440};
  main.create_at_start = false;
  main.center = true;
  main.resizable = false;
  main.maximizable = false;
  main.decorations = false;
  // main is pushed only after all its fields are set, so the stored entry is complete.
  ctx.config.windows.push_back(main);
  ctx.config.csp = kCsp;
  ctx.config.frontend_dist = "ui";
  ctx.config.global_script = true;

  ctx.package_info.name = "Movark Kurulum";
  ctx.package_info.version = "1.0.21";
  ctx.package_info.description =
      "Movark ilk kurulum penceresi (gomulu NSIS kurulumunu sessiz kosturur)";
  ctx.package_info.package_name = "movark_setup";

  ctx.default_window_icon.width = 16;
  ctx.default_window_icon.height = 16;
  // The 16 x 16 set above must agree with the length of the included byte array.
  ctx.default_window_icon.rgba.assign(std::begin(kIcon16), std::end(kIcon16));
  ctx.acl = setup_acl();
  // The store receives ctx.config.csp, which is kCsp, so served pages extend the same policy the
  // config reports.
  ctx.assets = std::make_shared<const PageStore>(tables, ctx.config.csp);
  return ctx;
}

platform::WindowOptions window_options(const WindowEntry& entry) {
  platform::WindowOptions o;
  o.label = entry.label;
  o.url = std::string(kScheme) + "://localhost/" + entry.page;
  o.title = entry.title;
  o.inner_size = entry.inner_size;
  o.center = entry.center;
  o.resizable = entry.resizable;
  o.maximizable = entry.maximizable;
  o.decorations = entry.decorations;
  // The window shows only its own pages: a link dropped on it or followed
  // from a frame goes nowhere, and no page opens a window.
  o.on_navigation = [](const std::string& url) {
    return url == "about:blank" || platform::is_own_origin(url, kScheme);
  };
  o.on_new_window = [](const std::string&) { return false; };
  o.crash_page_url = std::string(kScheme) + "://localhost" + kCrashedPath;
  return o;
}

}  // namespace movark::setup
