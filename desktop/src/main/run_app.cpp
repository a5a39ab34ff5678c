#include "desktop/src/main/run_app.h"

#include <exception>

#include "desktop/src/main/dispatcher.h"
#include "desktop/src/main/setup.h"
#include "platform/core/thread.h"

namespace movark::shell {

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

void configure_app(platform::Builder& builder, const config::AppContext& context,
                   std::shared_ptr<ControlState> control, const std::string& updater_pubkey,
                   const ShellServices& services) {
  builder.identifier(context.config.identifier);
  builder.acl(config::to_platform_acl(context.command_grants));
  builder.default_window_icon(context.default_window_icon);

  // Plug-ins, in this order, as their modules land:
  //   updater        header User-Agent updater_user_agent(), the version comparator
  //                  built from updater_pubkey and `control`
  //   process
  //   notification   (brings its page script)
  (void)updater_pubkey;

  // The program's own scheme, as its handler lands:
  //   builder.register_uri_scheme(config::kScheme, serve_ui_request);

  // Managed states, each empty, in this order.
  builder.manage(std::make_shared<AuthState>());
  builder.manage(std::make_shared<AppLifecycle>());
  builder.manage(std::move(control));
  builder.manage(std::make_shared<UiPatchState>());
  builder.manage(std::make_shared<UpdateSlot>());

  builder.setup([services](platform::App& app) { return setup_app(app, services); });
  builder.invoke_handler([services](platform::App& app, platform::Invoke& call) {
    return dispatch_command(app, call, services);
  });
}

int run_app(const RunOptions& options) {
  platform::os::ErrorSink& err = *options.error_sink;

  // 1. The shared release-control state; the comparator takes the second reference.
  auto control = std::make_shared<ControlState>();

  // 2. The configuration, built on its own 8 MiB thread and waited for.
  std::unique_ptr<config::AppContext> context;
  std::string config_error;
  auto run_on_thread =
      options.run_on_thread ? options.run_on_thread : platform::run_on_thread_with_stack;
  auto joined = run_on_thread(kConfigThreadStack, [&] {
    try {
      context = options.build_context();
      if (!context) config_error = "no configuration was built";
    } catch (const std::exception& e) {
      config_error = e.what();
    } catch (...) {
      config_error = "unknown error";
    }
  });
  if (!joined) {
    err.write_line(kThreadFailed);
    return kFatalExitCode;
  }
  if (!context) {
    err.write_line(std::string(kConfigFailed) + ": " + config_error);
    return kFatalExitCode;
  }

  // 3. The updater key, read once.
  const std::string pubkey = updater_public_key(context->config.plugins);

  // 4-9. The builder and every registration.
  platform::Builder builder(options.make_backend());
  builder.error_sink(options.error_sink);
  if (options.app_data_root) builder.app_data_root(*options.app_data_root);
  configure_app(builder, *context, control, pubkey, options.services);

  // 10. Build and run the event loop until it ends.
  auto app = builder.build();
  if (!app) {
    err.write_line(std::string(kRunFailed) + ": " + app.error());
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
