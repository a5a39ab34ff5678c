/*
 * Binds every shell command name to a binder that reads the call's arguments and returns a body,
 * then runs that body or starts it according to its row. dispatch_with finds the row by name,
 * calls its binder on the UI thread and answers at once on an argument error. Inline bodies run
 * right there. Task and Blocking bodies are moved, with a copy of the responder, onto the run
 * time's workers or blocking pool. The session binders queue their own work and hand back an empty
 * body; that work answers the call later through reply_to.
 */
#include "desktop/src/main/dispatcher.h"

#include <exception>

#include "desktop/src/app_update/commands.h"
#include "desktop/src/auth_refresh/commands.h"
#include "desktop/src/auth_store/commands.h"
#include "desktop/src/common/args.h"
#include "desktop/src/main/shell_commands.h"
#include "desktop/src/main/states.h"
#include "desktop/src/release_control/apply.h"
#include "desktop/src/tray/update.h"
#include "desktop/src/ui_patch/commands.h"
#include "desktop/src/ui_patch/error_log.h"
#include "desktop/src/ui_patch/paths.h"
#include "desktop/src/widget_window/widget.h"

namespace movark::shell {

using common::arg_bool;
using common::arg_channel;
using common::arg_number;
using common::arg_record;
using common::arg_text;
using common::arg_u64;
using platform::Invoke;
using platform::Json;
using platform::make_error;
using platform::Result;

// Commands whose failure is data use this to answer with a plain object instead of a rejection,
// e.g. write_ok_reply(false) gives {"ok":false}.
platform::Json write_ok_reply(bool ok) { return Json{{"ok", ok}}; }

namespace {

// A binder that started the work itself returns this empty body; the work answers the call.
const CommandBody kStartedBody{};

// ---- binders: read the arguments, bind the body

Result<CommandBody> bind_shell_open_external(const CommandContext& c, Invoke& call) {
  // The context is a temporary built per call in dispatch_command, so bodies never capture it.
  // They capture the app reference and copies of service fields, which stay valid on a worker
  // after the context is gone.
  auto url = arg_text(call, "url");
  if (!url) return make_error(url.error());
  return CommandBody([url = std::move(*url), opener = c.services.opener]() -> Result<Json> {
    return shell_open_external(url, *opener);
  });
}

// The page text comes from the "payload" key; the body always resolves with null.
Result<CommandBody> bind_widget_open_main(const CommandContext& c, Invoke& call) {
  auto page = arg_text(call, "payload");
  if (!page) return make_error(page.error());
  return CommandBody([&app = c.app, page = std::move(*page)]() -> Result<Json> {
    widget_open_main(app, page);
    return Json(nullptr);
  });
}

// arg_u64 rejects a payload that is not an unsigned 64-bit number before any badge change.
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
  // The window is looked up on the UI thread at bind time by the calling webview's label. A label
  // with no window is a rejection, and the body never runs.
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

// ---- session commands. auth_set, auth_refresh and auth_logout queue on the
// session's FIFO lock in the order the calls arrive, so they are started here
// on the UI thread and answer from the run time when their turn has run.

auth_store::Reply reply_to(const platform::Responder& responder) {
  // The responder is copied into the reply so it outlives the binder. The reply only resolves:
  // whatever JSON the session command passes, failure objects included, arrives as the resolved
  // value.
  return [responder](Json value) { responder.resolve(std::move(value)); };
}

// Inline: reads the current session from the managed AuthState without queueing on the session
// lock.
Result<CommandBody> bind_auth_get(const CommandContext& c, Invoke&) {
  return CommandBody(
      [&app = c.app]() -> Result<Json> { return auth_store::auth_get(app.state<AuthState>()); });
}

Result<CommandBody> bind_auth_set(const CommandContext& c, Invoke& call) {
  auto record =
      arg_record<auth_store::StoredAuth>(call, "payload", auth_store::stored_auth_from_value);
  // A malformed record is rejected here, before anything is queued on the session lock.
  if (!record) return make_error(record.error());
  auth_store::auth_set_command(c.app, c.app.state<AuthState>(), std::move(*record),
                               reply_to(call.responder));
  // The empty body tells dispatch_with that the queued work answers. The row's Runs mode is never
  // read for it.
  return kStartedBody;
}

Result<CommandBody> bind_auth_refresh(const CommandContext& c, Invoke& call) {
  auto request = arg_record<auth_refresh::RefreshRequest>(call, "payload",
                                                          auth_refresh::refresh_request_from_value);
  if (!request) return make_error(request.error());
  auth_refresh::auth_refresh_command(c.app, c.app.state<AuthState>(), std::move(*request),
                                     reply_to(call.responder));
  return kStartedBody;
}

Result<CommandBody> bind_auth_logout(const CommandContext& c, Invoke& call) {
  auto request = arg_record<auth_refresh::LogoutRequest>(call, "payload",
                                                         auth_refresh::logout_request_from_value);
  if (!request) return make_error(request.error());
  auth_refresh::auth_logout_command(c.app, c.app.state<AuthState>(), std::move(*request),
                                    reply_to(call.responder));
  return kStartedBody;
}

Result<CommandBody> bind_device_label(const CommandContext&, Invoke&) {
  return CommandBody([]() -> Result<Json> { return auth_store::device_label(); });
}

// ---- UI patch

Result<CommandBody> bind_ui_patch_log(const CommandContext& c, Invoke& call) {
  // Both texts are required. A missing "context" is answered before "message" is read.
  auto context = arg_text(call, "context");
  if (!context) return make_error(context.error());
  auto message = arg_text(call, "message");
  if (!message) return make_error(message.error());
  return CommandBody([&app = c.app, context = std::move(*context),
                      message = std::move(*message)]() -> Result<Json> {
    auto data = app.app_data_dir();
    // With no app data folder, the call resolves with null instead of failing.
    if (!data) return Json(nullptr);  // no folder: nothing to write to
    return ui_patch::ui_patch_log_in(ui_patch::ui_dir_in(*data), context, message);
  });
}

Result<CommandBody> bind_ui_patch_status(const CommandContext& c, Invoke&) {
  return CommandBody(
      [env = ui_patch::ui_patch_env(c.app, c.services.updater_pubkey)]() -> Result<Json> {
        return ui_patch::ui_patch_status(env);
      });
}

using UiPatchTextsCommand = Result<Json> (*)(const ui_patch::UiPatchEnv&, std::string_view,
                                             std::string_view);

// The UI-patch commands that take two texts: both are read in this order (the
// first fault is the one answered), then the command is bound on the environment.
Result<CommandBody> bind_ui_patch_texts(const CommandContext& c, const Invoke& call,
                                        std::string_view first_key, std::string_view second_key,
                                        UiPatchTextsCommand command) {
  auto first = arg_text(call, first_key);
  if (!first) return make_error(first.error());
  auto second = arg_text(call, second_key);
  if (!second) return make_error(second.error());
  // No explicit return type here: the lambda returns the command's Result<Json> unchanged, error
  // included.
  return CommandBody([env = ui_patch::ui_patch_env(c.app, c.services.updater_pubkey), command,
                      first = std::move(*first),
                      second = std::move(*second)]() { return command(env, first, second); });
}

Result<CommandBody> bind_ui_patch_prepare(const CommandContext& c, Invoke& call) {
  // Reads "manifest" then "signature". A call missing both is rejected with the manifest's error.
  return bind_ui_patch_texts(c, call, "manifest", "signature", ui_patch::ui_patch_prepare);
}

Result<CommandBody> bind_ui_patch_put_object(const CommandContext& c, Invoke& call) {
  // Reads "sha256" then "data"; both are passed to ui_patch_put_object as text.
  return bind_ui_patch_texts(c, call, "sha256", "data", ui_patch::ui_patch_put_object);
}

Result<CommandBody> bind_ui_patch_activate(const CommandContext& c, Invoke& call) {
  // Same keys and order as prepare, bound to ui_patch_activate instead.
  return bind_ui_patch_texts(c, call, "manifest", "signature", ui_patch::ui_patch_activate);
}

Result<CommandBody> bind_ui_patch_confirm(const CommandContext& c, Invoke&) {
  return CommandBody(
      [env = ui_patch::ui_patch_env(c.app, c.services.updater_pubkey)]() -> Result<Json> {
        return ui_patch::ui_patch_confirm(env);
      });
}

Result<CommandBody> bind_ui_patch_rollback(const CommandContext& c, Invoke&) {
  return CommandBody(
      [env = ui_patch::ui_patch_env(c.app, c.services.updater_pubkey)]() -> Result<Json> {
        return ui_patch::ui_patch_rollback(env);
      });
}

// ---- release control

Result<CommandBody> bind_release_control_apply(const CommandContext& c, Invoke& call) {
  auto control = arg_text(call, "control");
  if (!control) return make_error(control.error());
  auto signature = arg_text(call, "signature");
  if (!signature) return make_error(signature.error());
  return CommandBody([&app = c.app, pubkey = c.services.updater_pubkey,
                      control = std::move(*control),
                      signature = std::move(*signature)]() -> Result<Json> {
    // Unlike the UI-patch bodies, the environment is built inside the body at run time. The body
    // reads both the shared ControlState and UiPatchState, so a release control can touch the UI
    // patch state.
    auto result = release_control::release_control_apply(
        release_control::release_control_env(app, pubkey), app.state<ControlState>(),
        app.state<UiPatchState>(), control, signature);
    // A failed apply is a rejection. A success is turned into JSON by to_json.
    if (!result) return make_error(result.error());
    return release_control::to_json(*result);
  });
}

// ---- tray and widget

Result<CommandBody> bind_tray_set_labels(const CommandContext& c, Invoke& call) {
  // read_tray_update turns the payload into a TrayUpdate. A payload it refuses is the rejection
  // text.
  auto update = arg_record<tray::TrayUpdate>(call, "payload", tray::read_tray_update);
  if (!update) return make_error(update.error());
  return CommandBody([&app = c.app, update = std::move(*update)]() -> Result<Json> {
    return tray::tray_set_labels(app, update);
  });
}

Result<CommandBody> bind_widget_toggle(const CommandContext& c, Invoke&) {
  return CommandBody(
      [&app = c.app]() -> Result<Json> { return widget_window::widget_toggle(app); });
}

Result<CommandBody> bind_widget_hide(const CommandContext& c, Invoke&) {
  return CommandBody([&app = c.app]() -> Result<Json> { return widget_window::widget_hide(app); });
}

Result<CommandBody> bind_widget_status(const CommandContext& c, Invoke&) {
  return CommandBody(
      [&app = c.app]() -> Result<Json> { return widget_window::widget_status(app); });
}

Result<CommandBody> bind_widget_set_pinned(const CommandContext& c, Invoke& call) {
  // arg_bool rejects a payload that is not a JSON boolean.
  auto pinned = arg_bool(call, "payload");
  if (!pinned) return make_error(pinned.error());
  return CommandBody([&app = c.app, pinned = *pinned]() -> Result<Json> {
    return widget_window::widget_set_pinned(app, pinned);
  });
}

// ---- program updates: bodies on the blocking pool, since the updater waits on the network

Result<CommandBody> bind_desktop_update_check(const CommandContext& c, Invoke&) {
  return CommandBody([&app = c.app, updater = c.services.updater,
                      pubkey = c.services.updater_pubkey]() -> Result<Json> {
    // A missing updater is checked when the body runs, on the blocking pool, and answered as a
    // rejection, not at bind time.
    if (!updater) return make_error("updater plug-in is not set up");
    std::optional<std::filesystem::path> ui_folder;
    // The UI folder is optional: without an app data folder the check runs with no folder.
    if (auto data = app.app_data_dir()) ui_folder = ui_patch::ui_dir_in(*data);
    return app_update::desktop_update_check(
        {*updater, app.state<UpdateSlot>(), app.state<ControlState>(), pubkey, ui_folder});
  });
}

Result<CommandBody> bind_desktop_update_download(const CommandContext& c, Invoke& call) {
  // The "onEvent" argument names a channel, resolved on the UI thread. Progress messages go
  // through it while the body waits on the download.
  auto channel = arg_channel(c.app, call, "onEvent");
  if (!channel) return make_error(channel.error());
  return CommandBody(
      [&app = c.app, updater = c.services.updater, channel = *channel]() -> Result<Json> {
        if (!updater) return make_error("updater plug-in is not set up");
        // The send callback refers to the body's own copy of the channel, which lives as long as
        // the task holding the body. The second callback reports the run time stopping so the
        // download can stop early.
        return app_update::desktop_update_download(
            *updater, app.state<UpdateSlot>(),
            [&channel](const Json& message) { channel.send(message); },
            [&app] { return app.runtime().stopping(); });
      });
}

Result<CommandBody> bind_desktop_update_install(const CommandContext& c, Invoke&) {
  return CommandBody([&app = c.app, updater = c.services.updater]() -> Result<Json> {
    if (!updater) return make_error("updater plug-in is not set up");
    // The app is passed so installing can act on the running program.
    return app_update::desktop_update_install(*updater, app.state<UpdateSlot>(), app);
  });
}

// The rows, in the order of the program's command list: all 27 commands.
const CommandRow kCommands[] = {
    {"auth_get", Runs::Inline, bind_auth_get},
    {"auth_set", Runs::Task, bind_auth_set},
    {"auth_refresh", Runs::Task, bind_auth_refresh},
    {"auth_logout", Runs::Task, bind_auth_logout},
    {"device_label", Runs::Inline, bind_device_label},
    {"shell_open_external", Runs::Inline, bind_shell_open_external},
    {"ui_patch_prepare", Runs::Inline, bind_ui_patch_prepare},
    {"ui_patch_put_object", Runs::Inline, bind_ui_patch_put_object},
    {"ui_patch_activate", Runs::Inline, bind_ui_patch_activate},
    {"ui_patch_confirm", Runs::Inline, bind_ui_patch_confirm},
    {"ui_patch_rollback", Runs::Inline, bind_ui_patch_rollback},
    {"ui_patch_status", Runs::Inline, bind_ui_patch_status},
    {"ui_patch_log", Runs::Inline, bind_ui_patch_log},
    {"release_control_apply", Runs::Inline, bind_release_control_apply},
    {"tray_set_labels", Runs::Inline, bind_tray_set_labels},
    {"widget_toggle", Runs::Inline, bind_widget_toggle},
    {"widget_hide", Runs::Inline, bind_widget_hide},
    {"widget_status", Runs::Inline, bind_widget_status},
    {"widget_set_pinned", Runs::Inline, bind_widget_set_pinned},
    {"widget_open_main", Runs::Inline, bind_widget_open_main},
    {"app_set_badge", Runs::Inline, bind_app_set_badge},
    {"app_set_zoom", Runs::Inline, bind_app_set_zoom},
    {"app_version", Runs::Inline, bind_app_version},
    {"app_platform", Runs::Inline, bind_app_platform},
    {"desktop_update_check", Runs::Blocking, bind_desktop_update_check},
    {"desktop_update_download", Runs::Blocking, bind_desktop_update_download},
    {"desktop_update_install", Runs::Blocking, bind_desktop_update_install},
};

// Every path through dispatch_with that has a body ends here or in a binder's reject. Each answer
// is exactly one resolve or one reject.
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
    // An exception thrown by the body becomes an error result, so the caller still sends a
    // rejection. A std::exception gives its what() text; anything else gives "command failed".
    return body();
  } catch (const std::exception& e) {
    return make_error(e.what());
  } catch (...) {
    return make_error("command failed");
  }
}

}  // namespace

// A view over the static table; it stays valid for the program's lifetime.
std::span<const CommandRow> command_table() { return kCommands; }

bool dispatch_with(std::span<const CommandRow> table, const CommandContext& context, Invoke& call) {
  const CommandRow* row = nullptr;
  // Linear search with exact string comparison. The first row with a matching name wins, so a
  // duplicated name would never reach its later row.
  for (const auto& r : table) {
    if (r.name == call.command) {
      row = &r;
      break;
    }
  }
  // False leaves the call unanswered so the caller can treat the name as unknown.
  if (!row) return false;

  // The binder runs on the calling thread. Its error is answered immediately, and the call still
  // counts as handled.
  auto body = row->bind(context, call);
  if (!body) {
    call.responder.reject(body.error());
    return true;
  }
  // An empty std::function converts to false. That is how kStartedBody is told apart from a real
  // body before the Runs mode is read.
  if (!*body) return true;  // started by its binder; it answers when done
  if (row->runs == Runs::Inline) {
    answer(call.responder, run_body(*body));
    return true;
  }
  // The body is moved and the responder copied into the task, because the call and the binder's
  // locals are gone by the time a worker runs it.
  auto task = [body = std::move(*body), responder = call.responder] {
    answer(responder, run_body(body));
  };
  if (row->runs == Runs::Blocking) {
    // Blocking bodies go to the blocking pool so network waits never hold one of the async
    // workers. Task bodies go to those workers.
    context.app.runtime().spawn_blocking(std::move(task));
  } else {
    context.app.runtime().spawn(std::move(task));
  }
  return true;
}

bool dispatch_command(platform::App& app, Invoke& call, const ShellServices& services) {
  // A fresh context is built for each call, over the app and the services bound at start-up.
  return dispatch_with(command_table(), CommandContext{app, services}, call);
}

}  // namespace movark::shell
