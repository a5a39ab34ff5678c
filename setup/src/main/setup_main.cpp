#include "setup/src/main/setup_main.h"

#include <exception>
#include <optional>

#include "platform/core/thread.h"
#include "platform/os/temp_files.h"
#include "setup/src/main/package.h"
#include "setup/src/main/page_server.h"
#include "setup/src/main/page_watch.h"
#include "setup/src/main/window.h"

namespace movark::setup {

void configure_setup(platform::Builder& builder, const AppContext& context,
                     std::shared_ptr<InstallSlot> slot, std::span<const uint8_t> package,
                     const std::filesystem::path& temp_folder) {
  auto watch = std::make_shared<PageWatch>();
  slot->on_end([watch](platform::App& app, const platform::Result<void>& result) {
    watch->install_ended(app, result);
  });
  builder.identifier(context.config.identifier)
      .register_uri_scheme(kScheme,
                           [assets = context.assets, watch](const platform::SchemeRequest& request,
                                                            platform::SchemeResponder& responder) {
                             if (auto page = watch->serve(request.path)) {
                               responder.respond(std::move(*page));
                               return;
                             }
                             serve_page_file(*assets, request, responder);
                           })
      .acl(context.acl)
      .default_window_icon(context.default_window_icon)
      .setup([config = context.config, slot, watch](platform::App& app) {
        return create_setup_window(app, config, slot, watch);
      })
      .invoke_handler(
          [watch, dispatch = setup_command_dispatch(std::move(slot), package, temp_folder)](
              platform::App& app, platform::Invoke& inv) {
            watch->page_called(inv.page_url);
            return dispatch(app, inv);
          });
}

int setup_window_main(const WindowParts& parts) {
  auto& errors = *parts.errors;

  std::optional<AppContext> context;
  bool context_failed = false;
  auto thread = platform::run_on_thread_with_stack(kContextStackBytes, [&] {
    try {
      context = generated_setup_context(page_tables());
    } catch (...) {
      context_failed = true;
    }
  });
  if (!thread) {
    errors.write_line("unable to create thread with 8MiB stack: " + thread.error());
    return kExitFatal;
  }
  if (context_failed || !context) {
    errors.write_line("creating the setup configuration failed");
    return kExitFatal;
  }

  // Outlives the application: a folder made for this run goes once nothing uses it.
  auto temp = platform::os::PrivateTempDir::take(kPrivateTempPrefix);
  if (!temp) {
    errors.write_line("setup window failed to open: " + temp.error());
    return kExitFatal;
  }
  // The usual folder keeps the webview's data for a later run. The engine's
  // processes end after this program and would write again into a fresh
  // folder that is already gone, so there the webview keeps nothing on disk.
  std::optional<std::filesystem::path> webview_dir;
  if (!temp->fresh()) webview_dir = temp->path() / kWebviewFolder;
  auto backend = parts.make_backend(webview_dir);
  if (!backend) {
    errors.write_line("setup window failed to open: " + backend.error());
    return kExitFatal;
  }

  auto slot = std::make_shared<InstallSlot>();
  platform::Builder builder(std::move(*backend));
  builder.error_sink(parts.errors);
  configure_setup(builder, *context, slot, parts.package, temp->path());
  auto app = builder.build();
  if (!app) {
    errors.write_line("setup window failed to open: " + app.error());
    return kExitFatal;
  }
  auto code = (*app)->run();
  // An install still waiting for its package lets go, so that ending the
  // application does not wait for the package.
  slot->cancel_wait();
  app->reset();
  if (!code) {
    errors.write_line(code.error());
    return kExitFatal;
  }
  return *code;
}

}  // namespace movark::setup
