/*
 * Turns the page's commands into actions on one shared InstallSlot. install runs the carried
 * package silently on a blocking-pool thread, and answers only once that worker ends. launch and
 * fallback_classic start a program and end the application. install_state and version answer at
 * once. The dispatcher closure keeps the slot, package span and folder alive for every call, and
 * try_begin and end bracket each install, so the other starting commands are refused in between.
 */
#include "setup/src/main/commands.h"

#include <exception>

#include "platform/os/process.h"
#include "setup/src/main/install.h"
#include "setup/src/main/package.h"

namespace movark::setup {

namespace {

void install(platform::App& app, platform::Invoke& inv, std::shared_ptr<InstallSlot> slot,
             std::span<const uint8_t> package, const std::filesystem::path& folder) {
  // try_begin claims the slot atomically, so two installs asked at once cannot both start; the
  // second is rejected rather than queued.
  if (!slot->try_begin()) {
    inv.responder.reject(kInstallRunning);
    return;
  }
  // The whole install blocks one thread of the blocking pool; the event loop
  // and the page stay live meanwhile.
  app.runtime().spawn_blocking([&app, responder = inv.responder, slot, package, folder] {
    // Starts as an error so that a throw of an unknown type, caught and dropped below, still ends
    // as a failure.
    platform::Result<void> result = platform::make_error("install worker ended abnormally");
    try {
      result = run_silent_install(package, folder, &slot->cancel());
    } catch (const std::exception& e) {
      result = platform::make_error(std::string("install worker failed: ") + e.what());
    } catch (...) {
    }
    // end records Done or Failed and frees the slot before the page gets its answer, so an
    // install_state asked right after already sees the end.
    slot->end(app, result);
    if (result) {
      responder.resolve(nullptr);
    } else {
      responder.reject(result.error());
    }
  });
}

void launch(platform::App& app, platform::Invoke& inv, const InstallSlot& slot) {
  if (slot.running()) return inv.responder.reject(kInstallRunning);
  auto path = installed_app_path();
  if (!path) return inv.responder.reject("installed app not found");
  auto process = platform::os::start_process(*path);
  if (!process) return inv.responder.reject("cannot start app: " + process.error());
  // Detached, so nothing here waits for the started app.
  process->detach();
  // Asked first: the page must not count on the answer.
  app.exit(0);
  inv.responder.resolve(nullptr);
}

void fallback_classic(platform::App& app, platform::Invoke& inv, const InstallSlot& slot,
                      std::span<const uint8_t> package, const std::filesystem::path& folder) {
  if (slot.running()) return inv.responder.reject(kInstallRunning);
  auto opened = open_classic_installer(package, folder);
  if (!opened) return inv.responder.reject(opened.error());
  app.exit(0);
  inv.responder.resolve(nullptr);
}

}  // namespace

platform::Json install_state_json(const InstallState& state) {
  using Phase = InstallState::Phase;
  // Any phase other than the three named ones is reported as "idle".
  const char* name = state.phase == Phase::Running  ? "running"
                     : state.phase == Phase::Done   ? "done"
                     : state.phase == Phase::Failed ? "failed"
                                                    : "idle";
  platform::Json error = nullptr;
  // error stays JSON null in every phase but Failed, so a failure text is never sent alongside
  // another state.
  if (state.phase == Phase::Failed) error = state.error;
  return platform::Json{{"state", name}, {"error", error}};
}

platform::InvokeHandler setup_command_dispatch(std::shared_ptr<InstallSlot> slot,
                                               std::span<const uint8_t> package,
                                               std::filesystem::path folder) {
  // The handler answers false for an unknown command, leaving it to the caller. It answers true
  // once it has taken a command, even when that command is rejected.
  return [slot, package, folder = std::move(folder)](platform::App& app, platform::Invoke& inv) {
    const std::string& name = inv.command;
    if (name == "launch") {
      launch(app, inv, *slot);
    } else if (name == "fallback_classic") {
      fallback_classic(app, inv, *slot, package, folder);
    } else if (name == "install") {
      install(app, inv, slot, package, folder);
    } else if (name == "install_state") {
      inv.responder.resolve(install_state_json(slot->state()));
    } else if (name == "version") {
      inv.responder.resolve(kExpectedAppVersion);
    } else {
      return false;
    }
    return true;
  };
}

}  // namespace movark::setup
