#include "desktop/src/main/run_app.h"

#include <exception>
#include <string>
#include <string_view>

#include "desktop/src/main/crash_page.h"
#include "desktop/src/main/dispatcher.h"
#include "desktop/src/main/setup.h"
#include "desktop/src/ui_patch/paths.h"
#include "desktop/src/ui_patch/serve.h"
#include "desktop/src/ui_patch/signed_text.h"
#include "desktop/src/update_binding/binding.h"
#include "platform/core/thread.h"
#include "platform/core/trace.h"
#include "platform/plugins/notification.h"
#include "platform/plugins/process.h"
#include "platform/plugins/updater.h"

namespace movark::shell {

namespace {

// "<what>: <detail>", built by appending: GCC 12 warns falsely
// (-Warray-bounds) on chained operator+ of a temporary string.
std::string with_detail(std::string_view what, std::string_view detail) {
  std::string line(what);
  line.append(": ");
  line.append(detail);
  return line;
}

}  // namespace

std::string updater_user_agent() {
  return std::string(config::kProductName) + "/" + config::kVersion;
}

std::string updater_public_key(const platform::Json& plugins) {
  if (!plugins.is_object()) return {};
  auto updater = plugins.find("updater");
  if (updater == plugins.end() || !updater->is_object()) return {};
  auto key = updater->find("pubkey");
  if (key == updater->end() || !key->is_string()) return {};
  return key->get<std::string>();
}

platform::Result<void> configure_app(platform::Builder& builder, const config::AppContext& context,
                                     std::shared_ptr<ControlState> control,
                                     const std::string& updater_pubkey,
                                     const ShellServices& given_services,
                                     const std::string& user_agent) {
  // Plug-ins, in this order: the updater (fixed User-Agent, the comparator
  // over the key and the shared ControlState), process, notification.
  auto updater_config =
      update_binding::updater_plugin_config(context, user_agent, updater_pubkey, control);
  if (!updater_config) return platform::make_error(updater_config.error());

  // The hook and the commands read the updater key from the services.
  ShellServices services = given_services;
  services.updater_pubkey = ui_patch::updater_pubkey(context.config.plugins);
  builder.identifier(context.config.identifier);
  builder.acl(config::to_platform_acl(context.command_grants));
  builder.default_window_icon(context.default_window_icon);

  updater_config->launcher = services.launcher;
  if (services.adjust_updater) services.adjust_updater(*updater_config);
  auto updater = std::make_shared<platform::plugins::Updater>(std::move(*updater_config));
  builder.plugin(platform::plugins::updater(updater));
  builder.plugin(platform::plugins::process());
  builder.plugin(platform::plugins::notification());

  // The program's own scheme. The handler reaches the app (for the ui folder)
  // once the loop runs; no page is requested before the set-up hook.
  auto patch_state = std::make_shared<UiPatchState>();
  auto running_app = std::make_shared<platform::App*>(nullptr);
  auto main_policy = std::make_shared<const std::optional<std::string>>(
      context.assets ? ui_patch::main_page_policy(*context.assets) : std::nullopt);
  builder.register_uri_scheme(config::kScheme, [assets = context.assets, patch_state, running_app,
                                                main_policy](const platform::SchemeRequest& request,
                                                             platform::SchemeResponder& responder) {
    if (auto page = serve_crash_page(request.path, *main_policy)) {
      responder.respond(std::move(*page));
      return;
    }
    ui_patch::ServeInputs inputs;
    inputs.store = assets.get();
    inputs.main_policy = main_policy.get();
    inputs.patch = patch_state.get();
    if (*running_app) {
      auto data = (*running_app)->app_data_dir();
      if (data) inputs.ui_folder = ui_patch::ui_dir_in(*data);
    }
    ui_patch::serve_ui_request(inputs, request, responder);
  });

  // Managed states, each empty, in this order.
  builder.manage(std::make_shared<AuthState>());
  builder.manage(std::make_shared<AppLifecycle>());
  builder.manage(std::move(control));
  builder.manage(patch_state);
  builder.manage(std::make_shared<UpdateSlot>());

  ShellServices bound = services;
  bound.updater = updater;

  builder.setup([services = bound, running_app](platform::App& app) {
    *running_app = &app;
    return setup_app(app, services);
  });
  builder.invoke_handler([services = bound](platform::App& app, platform::Invoke& call) {
    return dispatch_command(app, call, services);
  });
  return {};
}

int run_app(const RunOptions& options) {
  platform::os::ErrorSink& err = *options.error_sink;

  // 1. The shared release-control state; the comparator takes the second reference.
  auto control = std::make_shared<ControlState>();

  // 2. The configuration, built on its own 8 MiB thread and waited for.
  std::unique_ptr<config::AppContext> context;
  std::string config_error;
  bool thread_started = false;
  auto run_on_thread =
      options.run_on_thread ? options.run_on_thread : platform::run_on_thread_with_stack;
  platform::trace::mark("configuration begin");
  auto joined = run_on_thread(kConfigThreadStack, [&] {
    thread_started = true;
    try {
      context = options.build_context();
      if (!context) config_error = "no configuration was built";
    } catch (const std::exception& e) {
      config_error = e.what();
    } catch (...) {
      config_error = "unknown error";
    }
  });
  platform::trace::mark("configuration end");
  if (!joined) {
    // A thread that ran but could not be joined is a different fault from one never started.
    err.write_line(thread_started ? with_detail(kJoinFailed, joined.error())
                                  : std::string(kThreadFailed));
    return kFatalExitCode;
  }
  if (!context) {
    err.write_line(with_detail(kConfigFailed, config_error));
    return kFatalExitCode;
  }

  // 3. The updater key, read once.
  const std::string pubkey = updater_public_key(context->config.plugins);

  // 4-9. The builder and every registration.
  auto backend = options.make_backend();
  if (!backend) {
    err.write_line(with_detail(kRunFailed, backend.error()));
    return kFatalExitCode;
  }
  platform::Builder builder(std::move(backend.value()));
  builder.error_sink(options.error_sink);
  if (options.app_data_root) builder.app_data_root(*options.app_data_root);
  if (auto configured =
          configure_app(builder, *context, control, pubkey, options.services, options.user_agent);
      !configured) {
    err.write_line(configured.error());
    return kFatalExitCode;
  }

  // 10. Build and run the event loop until it ends.
  auto app = builder.build();
  if (!app) {
    err.write_line(with_detail(kRunFailed, app.error()));
    return kFatalExitCode;
  }
  auto code = (*app)->run();
  if (!code) {
    err.write_line(std::string(kSetupFailed) + code.error());
    return kFatalExitCode;
  }
  return *code;
}

}  // namespace movark::shell
