#pragma once
// Assembles the desktop program and runs it. configure_app makes the
// registrations in their fixed order (tests read them back from the Builder);
// run_app is the whole start-up, from the configuration to the event loop.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/config/app_context.h"
#include "desktop/src/common/services.h"
#include "desktop/src/main/states.h"
#include "platform/core/app.h"
#include "platform/core/backend.h"
#include "platform/os/stderr_sink.h"

namespace movark::shell {

using common::ShellServices;

inline constexpr std::size_t kConfigThreadStack = 8 * 1024 * 1024;
inline constexpr int kFatalExitCode = 101;

inline constexpr const char* kThreadFailed = "unable to create thread with 8MiB stack";
inline constexpr const char* kRunFailed = "error while running Movark application";
inline constexpr const char* kSetupFailed = "Failed to setup app: ";
inline constexpr const char* kConfigFailed = "creating the application configuration failed";
inline constexpr const char* kJoinFailed = "waiting for the configuration thread failed";

// "Movark/1.0.21": sent by the updater on every request.
std::string updater_user_agent();

// The text under plugins.updater.pubkey when the entry is an object holding a
// string there; the empty text otherwise.
std::string updater_public_key(const platform::Json& plugins);

// The registrations of start-up, in order: plug-ins, the scheme, the five
// managed states, the set-up hook and the invoke handler. `control` is the
// shared ControlState instance (the version comparator holds the same one).
// Fails, registering nothing, when the updater refuses `user_agent`.
platform::Result<void> configure_app(platform::Builder& builder, const config::AppContext& context,
                                     std::shared_ptr<ControlState> control,
                                     const std::string& updater_pubkey,
                                     const ShellServices& services,
                                     const std::string& user_agent = updater_user_agent());

struct RunOptions {
  // The backend the event loop runs on (the GTK one in the program); its
  // failure (no display) is fatal like a failed application build.
  std::function<platform::Result<std::unique_ptr<platform::Backend>>()> make_backend;
  std::shared_ptr<platform::os::ErrorSink> error_sink =
      std::make_shared<platform::os::StderrSink>();
  ShellServices services;
  // Seams for the fatal paths.
  std::function<platform::Result<void>(std::size_t, const std::function<void()>&)> run_on_thread;
  std::function<std::unique_ptr<config::AppContext>()> build_context = config::build_app_context;
  std::optional<std::filesystem::path> app_data_root;
  std::string user_agent = updater_user_agent();
};

// Runs the program on the calling (main) thread; returns the process's exit
// code: the event loop's, or 101 after a fatal message on standard error.
int run_app(const RunOptions& options);

}  // namespace movark::shell
