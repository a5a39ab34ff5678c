#pragma once
// What a backend (GTK/WebKitGTK, or the in-memory one for tests) must offer
// the core. The core keeps every rule (permissions, replies, events); a
// backend only translates.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/core/scheme.h"
#include "platform/core/tray.h"
#include "platform/core/window.h"

namespace platform {

class App;

class Backend {
 public:
  virtual ~Backend() = default;

  // Called before run(): every page of the program's scheme gets the scripts
  // (in order) at document start; requests for `scheme` go to the handler.
  virtual void register_scheme(const std::string& scheme, SchemeHandler handler) = 0;
  virtual void add_page_script(const std::string& script) = 0;
  virtual void attach(App& app) = 0;

  // Runs the event loop on the calling thread; calls on_ready once when the
  // loop is ready; returns the exit code asked for by request_exit.
  virtual int run(std::function<void()> on_ready) = 0;
  virtual void request_exit(int code) = 0;

  // The one door onto the UI thread: runs `task` there later, never blocks.
  virtual void post(std::function<void()> task) = 0;
  virtual bool is_ui_thread() const = 0;
  // Runs `task` on the UI thread once `delay` has passed. Returns false when
  // the backend has no timers of its own; the core then keeps the task itself.
  virtual bool post_after(std::chrono::milliseconds delay, std::function<void()>& task) {
    (void)delay;
    (void)task;
    return false;
  }

  // The time the core's rules go by; a test backend runs its own clock.
  virtual std::chrono::steady_clock::time_point now() const {
    return std::chrono::steady_clock::now();
  }

  virtual Result<std::unique_ptr<NativeWindow>> create_window(const WindowOptions& options) = 0;
  virtual std::vector<Monitor> monitors() const = 0;
  virtual Result<std::unique_ptr<NativeTray>> create_tray(const TraySpec& spec,
                                                          TrayHandlers handlers) = 0;
  virtual void show_notification(const std::string& title, const std::string& body) = 0;
};

}  // namespace platform
