#pragma once
// The page's four commands: install, launch, version, fallback_classic. None
// reads an argument; failures are English texts that the page shows as they are.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

#include "platform/core/app.h"
#include "platform/os/process.h"

namespace movark::setup {

inline constexpr char kInstallRunning[] = "an install is already running";

// One install at a time. While one runs, a second install, launch and
// fallback_classic are refused: they would start the same package file or
// end the program under the running install.
class InstallSlot {
 public:
  bool try_begin() { return !running_.exchange(true); }
  // Frees the slot, then tells the listener the install's result (on the
  // install's thread, before the page has its answer).
  void end(platform::App& app, const platform::Result<void>& result) {
    running_.store(false);
    if (on_end_) on_end_(app, result);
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
  platform::os::WaitCancel cancel_;
  std::function<void(platform::App&, const platform::Result<void>&)> on_end_;
};

// The command dispatcher; `package` is the carried installer package, written
// into the private temporary folder `folder` when it is started.
platform::InvokeHandler setup_command_dispatch(std::shared_ptr<InstallSlot> slot,
                                               std::span<const uint8_t> package,
                                               std::filesystem::path folder);

}  // namespace movark::setup
