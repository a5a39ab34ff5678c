#pragma once
// The application: managed states, windows, events, channels, the permission
// layer in front of the command handler, the async run time and exit.
//
// Thread rule: the backend's event loop runs on the UI thread. Window and tray
// calls, the set-up hook, the command handler and scheme handlers run there.
// Anything may be handed to it from another thread with run_on_main_thread,
// which never blocks. Replies, channel messages and events may be sent from
// any thread; they are delivered on the UI thread in the order they were sent.

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/acl.h"
#include "platform/core/backend.h"
#include "platform/core/invoke.h"
#include "platform/core/result.h"
#include "platform/core/runtime.h"
#include "platform/core/scheme.h"
#include "platform/core/timer.h"
#include "platform/core/tray.h"
#include "platform/core/window.h"
#include "platform/os/stderr_sink.h"

namespace platform {

class App;

// A plug-in answers the framework commands "plugin:<name>|<command>" that the
// permission layer admitted, and may add a script to every own page.
struct Plugin {
  std::string name;
  // Returns false for a command it does not know.
  std::function<bool(App&, const std::string& command, Invoke&)> handle;
  std::string page_script;
};

using SetupHook = std::function<Result<void>(App&)>;
// Returns false for a name it does not know; the call is then answered "not found".
using InvokeHandler = std::function<bool(App&, Invoke&)>;

class App {
 public:
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs the event loop until exit is asked for; returns the exit code. A
  // failing set-up hook ends the loop; run() then returns that error as
  // "error encountered during setup hook: <error>".
  Result<int> run();
  // Runs the set-up hook once (what run() does when the loop is ready).
  Result<void> ready();
  void exit(int code);
  void restart();

  // ---- managed states, keyed by type; lookups are safe from any thread.
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    return manage_erased(typeid(T), std::static_pointer_cast<void>(std::move(value)));
  }
  template <class T>
  std::shared_ptr<T> try_state() const {
    return std::static_pointer_cast<T>(state_erased(typeid(T)));
  }
  // Only for states registered before the caller can run.
  template <class T>
  T& state() const {
    auto p = try_state<T>();
    if (!p) throw std::logic_error(std::string("state not managed: ") + typeid(T).name());
    return *p;
  }
  // Type names of registered states, in registration order (for start-up tests).
  std::vector<std::string> managed_order() const;

  // ---- windows (UI thread)
  Result<Window*> create_window(WindowOptions options);
  Window* get_window(const std::string& label);
  std::vector<std::string> window_labels() const;
  std::vector<Monitor> monitors() const;
  std::optional<Monitor> primary_monitor() const;
  const std::optional<Image>& default_window_icon() const { return default_window_icon_; }

  // ---- tray (UI thread)
  Result<NativeTray*> create_tray(const TraySpec& spec, TrayHandlers handlers);
  NativeTray* tray() { return tray_.get(); }

  // ---- events to pages (any thread)
  void emit(const std::string& event, const Json& payload);
  void emit_to(const std::string& label, const std::string& event, const Json& payload);

  // ---- threads
  void run_on_main_thread(std::function<void()> task);
  // Runs `task` on the UI thread once `delay` has passed (any thread). A task
  // not yet run when the event loop ends or the App goes away never runs.
  void run_after(std::chrono::milliseconds delay, std::function<void()> task);
  bool is_ui_thread() const;
  Runtime& runtime() { return *runtime_; }

  // ---- paths and diagnostics
  // The roaming application-data folder joined with the identifier.
  Result<std::filesystem::path> app_data_dir() const;
  const std::string& identifier() const { return identifier_; }
  os::ErrorSink& error_sink() { return *error_sink_; }
  Backend& backend() { return *backend_; }
  const std::string& own_scheme() const { return own_scheme_; }

  // ---- entry points for backends (UI thread)
  // A page's call; answered exactly once through inv.responder.
  void handle_invoke(Invoke inv);
  // A window event from the native side; a CloseRequested left unprevented
  // lets the backend destroy the window.
  void deliver_window_event(const std::string& label, const WindowEvent& event);
  void window_destroyed(const std::string& label);
  // A page began loading in the window: its listeners and channels are gone.
  void page_loading(const std::string& label);
  // The engine's process behind the window's page ended on its own: the page
  // and its listeners are gone; the window recovers (Window::recover_page).
  void page_process_ended(const std::string& label);
  void show_notification(const std::string& title, const std::string& body);

  // Sends a channel message (any thread).
  void send_channel_message(const std::string& label, uint64_t channel_id, const Json& message);

 private:
  friend class Builder;
  App() = default;
  bool manage_erased(std::type_index type, std::shared_ptr<void> value);
  std::shared_ptr<void> state_erased(std::type_index type) const;
  bool handle_framework_command(Invoke& inv);
  bool handle_event_command(const std::string& command, Invoke& inv);
  bool handle_window_command(const std::string& command, Invoke& inv);
  void deliver_event(const std::string* target, const std::string& event, const Json& payload);

  std::unique_ptr<Backend> backend_;
  std::unique_ptr<Runtime> runtime_;
  std::mutex timer_mutex_;
  std::unique_ptr<TimerQueue> timer_;  // only for backends without timers
  std::shared_ptr<os::ErrorSink> error_sink_;
  std::vector<Plugin> plugins_;
  SetupHook setup_;
  InvokeHandler invoke_handler_;
  Acl acl_;
  std::string own_scheme_;
  std::string identifier_;
  std::optional<std::filesystem::path> data_root_override_;
  std::optional<Image> default_window_icon_;
  std::atomic<bool> setup_done_{false};
  std::optional<std::string> setup_error_;

  mutable std::shared_mutex states_mutex_;
  std::map<std::type_index, std::shared_ptr<void>> states_;
  std::vector<std::string> state_order_;

  std::map<std::string, std::unique_ptr<Window>> windows_;
  std::unique_ptr<NativeTray> tray_;

  struct Listener {
    std::string event;
    uint64_t id;
    uint64_t channel;
  };
  mutable std::mutex listeners_mutex_;
  std::map<std::string, std::vector<Listener>> listeners_;  // by window label
  uint64_t next_listener_id_ = 1;
};

class Builder {
 public:
  explicit Builder(std::unique_ptr<Backend> backend);

  Builder& identifier(std::string id);
  // Tests point the application-data root somewhere else.
  Builder& app_data_root(std::filesystem::path root);
  Builder& error_sink(std::shared_ptr<os::ErrorSink> sink);
  Builder& plugin(Plugin plugin);
  Builder& register_uri_scheme(std::string scheme, SchemeHandler handler);
  template <class T>
  Builder& manage(std::shared_ptr<T> value) {
    manage_erased(typeid(T), std::static_pointer_cast<void>(std::move(value)));
    return *this;
  }
  Builder& setup(SetupHook hook);
  Builder& invoke_handler(InvokeHandler handler);
  Builder& acl(Acl acl);
  Builder& default_window_icon(Image icon);
  Builder& runtime_threads(std::size_t workers, std::size_t blocking);

  // Every registration in order, e.g. "plugin:updater", "scheme:zozavaza",
  // "state:<type>", "setup", "invoke_handler" (for start-up order tests).
  const std::vector<std::string>& registrations() const { return registrations_; }

  Result<std::unique_ptr<App>> build();

 private:
  void manage_erased(std::type_index type, std::shared_ptr<void> value);
  std::unique_ptr<App> app_;
  std::vector<std::string> registrations_;
  std::vector<std::pair<std::string, SchemeHandler>> schemes_;
  std::size_t workers_ = 0;
  std::size_t blocking_ = 8;
};

// Human-readable name of a type (demangled).
std::string type_name(std::type_index type);

}  // namespace platform
