#include "desktop/src/main/dispatcher.h"

#include <exception>

#include "desktop/src/main/args.h"
#include "desktop/src/main/shell_commands.h"

namespace movark::shell {

using platform::Invoke;
using platform::Json;
using platform::make_error;
using platform::Result;

platform::Json write_ok_reply(bool ok) { return Json{{"ok", ok}}; }

namespace {

// ---- binders: read the arguments, bind the body

Result<CommandBody> bind_shell_open_external(const CommandContext& c, Invoke& call) {
  auto url = arg_text(call, "url");
  if (!url) return make_error(url.error());
  return CommandBody([url = std::move(*url), opener = c.services.opener]() -> Result<Json> {
    return shell_open_external(url, *opener);
  });
}

Result<CommandBody> bind_widget_open_main(const CommandContext& c, Invoke& call) {
  auto page = arg_text(call, "payload");
  if (!page) return make_error(page.error());
  return CommandBody([&app = c.app, page = std::move(*page)]() -> Result<Json> {
    widget_open_main(app, page);
    return Json(nullptr);
  });
}

Result<CommandBody> bind_app_set_badge(const CommandContext& c, Invoke& call) {
  auto count = arg_u64(call, "payload");
  if (!count) return make_error(count.error());
  return CommandBody([&app = c.app, count = *count]() -> Result<Json> {
    app_set_badge(app, count);
    return Json(nullptr);
  });
}

Result<CommandBody> bind_app_set_zoom(const CommandContext& c, Invoke& call) {
  auto factor = arg_number(call, "payload");
  if (!factor) return make_error(factor.error());
  platform::Window* window = c.app.get_window(call.window_label);
  if (!window) return make_error("current webview is not a WebviewWindow");
  return CommandBody([window, factor = *factor]() -> Result<Json> {
    auto set = app_set_zoom(*window, factor);
    if (!set) return make_error(set.error());
    return Json(nullptr);
  });
}

Result<CommandBody> bind_app_version(const CommandContext&, Invoke&) {
  return CommandBody([]() -> Result<Json> { return Json(app_version()); });
}

Result<CommandBody> bind_app_platform(const CommandContext&, Invoke&) {
  return CommandBody([]() -> Result<Json> { return Json(app_platform()); });
}

// The rows, in the order of the program's command list. The other modules'
// commands join here as their bodies land (one row and one binder each):
//   auth_get, auth_set (task), auth_refresh (task), auth_logout (task), device_label,
//   ui_patch_log, ui_patch_prepare, ui_patch_put_object, ui_patch_activate,
//   ui_patch_confirm, ui_patch_rollback, ui_patch_status, release_control_apply,
//   desktop_update_check (task), desktop_update_download (task), desktop_update_install (task),
//   tray_set_labels, widget_toggle, widget_hide, widget_status, widget_set_pinned.
const CommandRow kCommands[] = {
    {"shell_open_external", Runs::Inline, bind_shell_open_external},
    {"widget_open_main", Runs::Inline, bind_widget_open_main},
    {"app_set_badge", Runs::Inline, bind_app_set_badge},
    {"app_set_zoom", Runs::Inline, bind_app_set_zoom},
    {"app_version", Runs::Inline, bind_app_version},
    {"app_platform", Runs::Inline, bind_app_platform},
};

void answer(const platform::Responder& responder, Result<Json> result) {
  if (result) {
    responder.resolve(std::move(result.value()));
  } else {
    responder.reject(result.error());
  }
}

// Runs a body and turns an escaping exception into the rejection.
Result<Json> run_body(const CommandBody& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    return make_error(e.what());
  } catch (...) {
    return make_error("command failed");
  }
}

}  // namespace

std::span<const CommandRow> command_table() { return kCommands; }

bool dispatch_with(std::span<const CommandRow> table, const CommandContext& context, Invoke& call) {
  const CommandRow* row = nullptr;
  for (const auto& r : table) {
    if (r.name == call.command) {
      row = &r;
      break;
    }
  }
  if (!row) return false;

  auto body = row->bind(context, call);
  if (!body) {
    call.responder.reject(body.error());
    return true;
  }
  if (row->runs == Runs::Inline) {
    answer(call.responder, run_body(*body));
    return true;
  }
  context.app.runtime().spawn(
      [body = std::move(*body), responder = call.responder] { answer(responder, run_body(body)); });
  return true;
}

bool dispatch_command(platform::App& app, Invoke& call, const ShellServices& services) {
  return dispatch_with(command_table(), CommandContext{app, services}, call);
}

}  // namespace movark::shell
