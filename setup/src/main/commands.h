#pragma once
// The page's five commands: install, install_state, launch, version,
// fallback_classic. None reads an argument; failures are English texts that
// the page shows as they are.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "platform/core/app.h"
#include "platform/os/process.h"

namespace movark::setup {

inline constexpr char kInstallRunning[] = "an install is already running";

// Where the install stands. The page asks for it when it loads: a page
// loaded again after its process ended must show the install's end, and only
// this program saw it.
struct InstallState {
  enum class Phase { Idle, Running, Done, Failed };
  Phase phase = Phase::Idle;
  std::string error;  // the last install's failure text (Failed only)
};

// The page's answer to install_state: {"state": "idle" | "running" | "done" |
// "failed", "error": text or null}.
platform::Json install_state_json(const InstallState& state);

// One install at a time. While one runs, a second install, launch and
// fallback_classic are refused: they would start the same package file or
// end the program under the running install.
class InstallSlot {
 public:
  bool try_begin() { return !running_.exchange(true); }
  // Frees the slot, then tells the listener the install's result (on the
  // install's thread, before the page has its answer).
  void end(platform::App& app, const platform::Result<void>& result) {
    {
      std::lock_guard lock(last_mutex_);
      last_ = {result ? InstallState::Phase::Done : InstallState::Phase::Failed,
               result ? std::string() : result.error()};
    }
    running_.store(false);
    if (on_end_) on_end_(app, result);
  }
  // Running while an install runs, else the last install's end (any thread).
  InstallState state() const {
    if (running()) return {InstallState::Phase::Running, {}};
    std::lock_guard lock(last_mutex_);
    return last_;
  }
  // Set before the application runs.
  void on_end(std::function<void(platform::App&, const platform::Result<void>&)> listener) {
    on_end_ = std::move(listener);
  }
  bool running() const { return running_.load(); }
  // The program is ending: a waiting install stops waiting (its package runs on).
  void cancel_wait() { cancel_.cancel(); }
  const platform::os::WaitCancel& cancel() const { return cancel_; }

 private:
  std::atomic<bool> running_{false};
  mutable std::mutex last_mutex_;  // guards last_
  InstallState last_;
  platform::os::WaitCancel cancel_;
  std::function<void(platform::App&, const platform::Result<void>&)> on_end_;
};

// The command dispatcher; `package` is the carried installer package, written
// into the private temporary folder `folder` when it is started.
platform::InvokeHandler setup_command_dispatch(std::shared_ptr<InstallSlot> slot,
                                               std::span<const uint8_t> package,
                                               std::filesystem::path folder);

}  // namespace movark::setup
