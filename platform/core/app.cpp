/*
 * Implements the application core: a shared Responder state guarantees each page call exactly one
 * answer, delivered on the UI thread. handle_invoke runs the ACL first, then routes "plugin:"
 * commands to the built-in event and window handlers or a registered plug-in, and all other
 * commands to the invoke handler. Event listeners are kept per window label under a mutex, are
 * dropped when a page loads, and are reached through channel messages. Builder fills a private App
 * and hands it out once from build(), after schemes and page scripts are registered with the
 * backend and the backend is attached.
 */
#include "platform/core/app.h"

#include <cxxabi.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "platform/core/trace.h"
#include "platform/os/known_folders.h"

namespace platform {

// Falls back to the mangled name when demangling fails; the demangled buffer is malloc'd, hence
// std::free.
std::string type_name(std::type_index type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = (status == 0 && demangled) ? demangled : type.name();
  std::free(demangled);
  return out;
}

// ---------------------------------------------------------------- Responder

struct Responder::State {
  App* app = nullptr;
  std::string command;
  ReplySink sink;
  // Atomic so that only the first of concurrent resolve/reject calls, or the destructor's
  // fallback, gets through.
  std::atomic<bool> answered{false};

  void answer(bool ok, Json value) {
    // exchange returns the old flag, so every answer after the first is dropped silently.
    if (answered.exchange(true)) return;
    if (!app) return;
    if (trace::enabled()) trace::mark("answer " + command);
    if (app->is_ui_thread()) {
      sink(ok, value);
    } else {
      // Off the UI thread the sink is copied into the posted task, so delivery does not depend on
      // this State still existing.
      app->run_on_main_thread([sink = sink, ok, value = std::move(value)] { sink(ok, value); });
    }
  }

  // Runs when the last Responder copy sharing this State is gone.
  ~State() {
    // Every call gets exactly one answer, even when a body drops its responder.
    if (!answered.load() && app) answer(false, Json("command " + command + " ended without an answer"));
  }
};

Responder::Responder(App& app, std::string command, ReplySink sink)
    : state_(std::make_shared<State>()) {
  state_->app = &app;
  state_->command = std::move(command);
  state_->sink = std::move(sink);
}

void Responder::resolve(Json value) const {
  if (state_) state_->answer(true, std::move(value));
}

void Responder::reject(std::string message) const {
  if (state_) state_->answer(false, Json(std::move(message)));
}

// A default or moved-from Responder with no state reports false.
bool Responder::answered() const { return state_ && state_->answered.load(); }

// ---------------------------------------------------------------- Channel

void Channel::send(const Json& message) const {
  if (app_) app_->send_channel_message(window_label_, id_, message);
}

// Accepts "__CHANNEL__:" followed by 1 to 19 decimal digits; e.g. "__CHANNEL__:42" gives 42, while
// "__CHANNEL__:" or "__CHANNEL__:4a" gives nullopt. Nineteen digits stay below 10^19, so the
// accumulation cannot wrap a uint64_t.
std::optional<uint64_t> Channel::parse_reference(const Json& value) {
  static const std::string prefix = "__CHANNEL__:";
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  if (text.rfind(prefix, 0) != 0 || text.size() == prefix.size() || text.size() > prefix.size() + 19)
    return std::nullopt;
  uint64_t id = 0;
  for (size_t i = prefix.size(); i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    id = id * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  return id;
}

// ---------------------------------------------------------------- Window

Window::Window(App& app, std::string label, std::unique_ptr<NativeWindow> native, bool maximizable,
               std::string crash_page_url)
    : app_(app),
      label_(std::move(label)),
      native_(std::move(native)),
      maximizable_(maximizable),
      crash_page_url_(std::move(crash_page_url)) {}

void Window::dispatch_event(const WindowEvent& event) {
  if (event_handler_) event_handler_(*this, event);
}

// The recovery rule is told of every ended process first, even when the handler takes over. A
// handler returning true skips the default. Otherwise the crash page is shown only if the rule
// asks for it and a URL is set; in every other case the page reloads.
void Window::recover_page(PageRecoveryRule::Clock::time_point now) {
  const PageRecovery answer = recovery_.process_ended(now);
  if (process_end_handler_ && process_end_handler_(*this)) return;
  if (answer == PageRecovery::ShowCrashPage && !crash_page_url_.empty()) {
    native_->navigate(crash_page_url_);
  } else {
    native_->reload();
  }
}

// ---------------------------------------------------------------- App

App::~App() {
  {
    // Taken under the same mutex as run_after, so the fallback timer is not torn down while a task
    // is being scheduled on it.
    std::lock_guard lock(timer_mutex_);
    timer_.reset();
  }
  if (runtime_) runtime_->shutdown();
  windows_.clear();
  tray_.reset();
}

// The exchange makes the hook run at most once, whether ready() is called directly or from run()'s
// loop callback. A missing hook counts as success.
Result<void> App::ready() {
  if (setup_done_.exchange(true)) return {};
  if (!setup_) return {};
  Result<void> result = make_error("set-up hook threw");
  trace::mark("set-up begin");
  try {
    result = setup_(*this);
  } catch (const std::exception& e) {
    result = make_error(e.what());
  }
  trace::mark("set-up end");
  // Kept so that run() can report the failure after the event loop returns.
  if (!result) setup_error_ = "error encountered during setup hook: " + result.error();
  return result;
}

Result<int> App::run() {
  // The callback runs once the loop is ready; a failing set-up asks the loop to end with code 101,
  // but run() then returns the stored error instead of that code.
  int code = backend_->run([this] {
    if (!ready()) backend_->request_exit(101);
  });
  if (setup_error_) return make_error(*setup_error_);
  return code;
}

void App::exit(int code) { backend_->request_exit(code); }

void App::restart() {
  // Start a fresh copy of this program, then end this one.
  char path[4096];
  // readlink does not NUL-terminate, so one byte is reserved and the terminator is written by hand
  // below.
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) {
    path[n] = '\0';
    // The child replaces itself with the same executable, without arguments. _exit(127) keeps a
    // child whose exec failed from running the parent's code. If readlink fails, no copy is
    // started, but this process still exits.
    if (::fork() == 0) {
      ::execl(path, path, static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  exit(0);
}

// The first registration of a type wins; a duplicate returns false and leaves both the map and the
// order list unchanged. Writers take the lock exclusively; lookups share it.
bool App::manage_erased(std::type_index type, std::shared_ptr<void> value) {
  std::unique_lock lock(states_mutex_);
  if (states_.count(type)) return false;
  states_.emplace(type, std::move(value));
  state_order_.push_back(type_name(type));
  return true;
}

std::shared_ptr<void> App::state_erased(std::type_index type) const {
  std::shared_lock lock(states_mutex_);
  auto it = states_.find(type);
  return it == states_.end() ? nullptr : it->second;
}

std::vector<std::string> App::managed_order() const {
  std::shared_lock lock(states_mutex_);
  return state_order_;
}

// A duplicate label is refused before the backend creates anything. The window counts as
// maximizable only when it is both resizable and maximizable.
Result<Window*> App::create_window(WindowOptions options) {
  if (windows_.count(options.label))
    return make_error("a window with label `" + options.label + "` already exists");
  if (!options.icon && default_window_icon_) options.icon = default_window_icon_;
  auto native = backend_->create_window(options);
  if (!native) return make_error(native.error());
  auto window =
      std::make_unique<Window>(*this, options.label, std::move(native.value()),
                               options.resizable && options.maximizable, options.crash_page_url);
  Window* raw = window.get();
  windows_[options.label] = std::move(window);
  return raw;
}

Window* App::get_window(const std::string& label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

std::vector<std::string> App::window_labels() const {
  std::vector<std::string> out;
  for (const auto& [label, _] : windows_) out.push_back(label);
  return out;
}

std::vector<Monitor> App::monitors() const { return backend_->monitors(); }

// Returns the first monitor marked primary, else the first listed, else nullopt when there are
// none.
std::optional<Monitor> App::primary_monitor() const {
  auto all = monitors();
  for (const auto& m : all)
    if (m.primary) return m;
  if (!all.empty()) return all.front();
  return std::nullopt;
}

Result<NativeTray*> App::create_tray(const TraySpec& spec, TrayHandlers handlers) {
  auto tray = backend_->create_tray(spec, std::move(handlers));
  if (!tray) return make_error(tray.error());
  tray_ = std::move(tray.value());
  return tray_.get();
}

void App::run_on_main_thread(std::function<void()> task) {
  if (is_ui_thread()) {
    task();
  } else {
    backend_->post(std::move(task));
  }
}

// The backend's own timer is preferred. Only when post_after returns false is the fallback queue
// used; it is created lazily and posts due tasks to the UI thread.
void App::run_after(std::chrono::milliseconds delay, std::function<void()> task) {
  if (backend_->post_after(delay, task)) return;
  std::lock_guard lock(timer_mutex_);
  if (!timer_)
    timer_ = std::make_unique<TimerQueue>(
        [this](std::function<void()> t) { backend_->post(std::move(t)); });
  timer_->schedule(delay, std::move(task));
}

bool App::is_ui_thread() const { return backend_->is_ui_thread(); }

// Example: override "/tmp/t" and identifier "com.x" give "/tmp/t/com.x"; without an override, the
// OS roaming folder is used and its error passed on.
Result<std::filesystem::path> App::app_data_dir() const {
  if (data_root_override_) return *data_root_override_ / identifier_;
  auto root = os::roaming_app_data();
  if (!root) return make_error(root.error());
  return *root / identifier_;
}

// Event and payload are captured by value because delivery may happen later, on the UI thread.
void App::emit(const std::string& event, const Json& payload) {
  run_on_main_thread([this, event, payload] { deliver_event(nullptr, event, payload); });
}

void App::emit_to(const std::string& label, const std::string& event, const Json& payload) {
  run_on_main_thread([this, label, event, payload] { deliver_event(&label, event, payload); });
}

// A null target reaches every window. Matches are copied under the lock and sent after it is
// released; a listener whose window no longer exists is skipped. Each page receives a channel
// message carrying the event name, the listener id and the payload.
void App::deliver_event(const std::string* target, const std::string& event, const Json& payload) {
  std::vector<std::pair<std::string, Listener>> hits;
  {
    std::lock_guard lock(listeners_mutex_);
    for (const auto& [label, list] : listeners_) {
      if (target && label != *target) continue;
      for (const auto& l : list)
        if (l.event == event) hits.emplace_back(label, l);
    }
  }
  for (const auto& [label, l] : hits) {
    Window* w = get_window(label);
    if (!w) continue;
    w->native().send_to_page(
        Json{{"kind", "channel"}, {"id", l.channel}, {"message", {{"event", event}, {"id", l.id}, {"payload", payload}}}});
  }
}

void App::send_channel_message(const std::string& label, uint64_t channel_id, const Json& message) {
  run_on_main_thread([this, label, channel_id, message] {
    if (Window* w = get_window(label))
      w->native().send_to_page(Json{{"kind", "channel"}, {"id", channel_id}, {"message", message}});
  });
}

// A new page starts with no listeners; the label's whole entry is removed.
void App::page_loading(const std::string& label) {
  std::lock_guard lock(listeners_mutex_);
  listeners_.erase(label);
}

void App::page_process_ended(const std::string& label) {
  page_loading(label);
  if (Window* w = get_window(label)) w->recover_page(backend_->now());
}

void App::deliver_window_event(const std::string& label, const WindowEvent& event) {
  if (Window* w = get_window(label)) w->dispatch_event(event);
}

// Moving the window into a posted no-op task keeps it alive until the loop runs that task.
void App::window_destroyed(const std::string& label) {
  page_loading(label);
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  // The caller may be inside one of this window's own methods: free it later.
  std::shared_ptr<Window> doomed = std::move(it->second);
  windows_.erase(it);
  backend_->post([doomed] {});
}

void App::show_notification(const std::string& title, const std::string& body) {
  backend_->show_notification(title, body);
}

// The ACL decides before any handler sees the call, so a refused command never reaches a handler.
// Exceptions become rejections; if the handler already answered, that later reject is dropped by
// the Responder.
void App::handle_invoke(Invoke inv) {
  if (trace::enabled()) trace::mark("invoke " + inv.command);
  const bool own = is_own_origin(inv.page_url, own_scheme_);
  if (!acl_admits(acl_, inv.command, inv.window_label, own)) {
    inv.responder.reject(acl_refusal(inv.command));
    return;
  }
  // Built only when needed: every call passes here.
  auto not_found = [&inv] { return "Command " + inv.command + " not found"; };
  try {
    if (is_framework_command(inv.command)) {
      if (!handle_framework_command(inv)) inv.responder.reject(not_found());
      return;
    }
    if (!invoke_handler_ || !invoke_handler_(*this, inv)) inv.responder.reject(not_found());
  } catch (const std::exception& e) {
    inv.responder.reject(e.what());
  } catch (...) {
    inv.responder.reject("command " + inv.command + " failed");
  }
}

// Reached only when the command starts with "plugin:", so substr(7) skips exactly that prefix.
// Example: "plugin:window|minimize" gives plugin "window" and command "minimize". "event" and
// "window" are checked before registered plug-ins, so a plug-in with either name is never
// consulted; otherwise the first plug-in with a matching name and a handler decides.
bool App::handle_framework_command(Invoke& inv) {
  // "plugin:<name>|<command>"
  const std::string& full = inv.command;
  auto bar = full.find('|');
  if (bar == std::string::npos) return false;
  std::string plugin = full.substr(7, bar - 7);
  std::string command = full.substr(bar + 1);
  if (plugin == "event") return handle_event_command(command, inv);
  if (plugin == "window") return handle_window_command(command, inv);
  for (auto& p : plugins_)
    if (p.name == plugin && p.handle) return p.handle(*this, command, inv);
  return false;
}

namespace {
// Returns null when args is not an object or lacks the key.
const Json* member(const Json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}
}  // namespace

// A known command with bad arguments is rejected but still returns true, so it is not also
// answered "not found".
bool App::handle_event_command(const std::string& command, Invoke& inv) {
  const Json* event = member(inv.args, "event");
  if (command == "listen") {
    const Json* handler = member(inv.args, "handler");
    auto channel = handler ? Channel::parse_reference(*handler) : std::nullopt;
    if (!event || !event->is_string() || !channel) {
      inv.responder.reject("invalid args for command listen");
      return true;
    }
    uint64_t id;
    {
      std::lock_guard lock(listeners_mutex_);
      // Ids come from one counter shared by all windows and start at 1; the listener is filed
      // under the calling window's label.
      id = next_listener_id_++;
      listeners_[inv.window_label].push_back({event->get<std::string>(), id, *channel});
    }
    inv.responder.resolve(id);
    return true;
  }
  if (command == "unlisten") {
    const Json* id = member(inv.args, "eventId");
    if (!id || !id->is_number_unsigned()) {
      inv.responder.reject("invalid args for command unlisten");
      return true;
    }
    {
      std::lock_guard lock(listeners_mutex_);
      // Only the calling window's listeners are searched; an unknown id still resolves.
      auto& list = listeners_[inv.window_label];
      std::erase_if(list, [&](const Listener& l) { return l.id == id->get<uint64_t>(); });
    }
    inv.responder.resolve(nullptr);
    return true;
  }
  if (command == "emit" || command == "emit_to") {
    const Json* target = command == "emit_to" ? member(inv.args, "target") : nullptr;
    if (!event || !event->is_string() || (command == "emit_to" && (!target || !target->is_string()))) {
      inv.responder.reject("invalid args for command " + command);
      return true;
    }
    const Json* payload = member(inv.args, "payload");
    // A missing payload is delivered as JSON null.
    Json value = payload ? *payload : Json(nullptr);
    std::string target_label = target ? target->get<std::string>() : std::string();
    // Delivery happens directly here, without a post, since command handling already runs on the
    // UI thread.
    deliver_event(target ? &target_label : nullptr, event->get<std::string>(), value);
    inv.responder.resolve(nullptr);
    return true;
  }
  return false;
}

// Acts only on the calling window. is_maximized resolves with a bool, every other known command
// with null, and an unknown one returns false, so it is answered "not found".
bool App::handle_window_command(const std::string& command, Invoke& inv) {
  Window* w = get_window(inv.window_label);
  if (!w) {
    inv.responder.reject("window not found");
    return true;
  }
  if (command == "minimize") {
    w->minimize();
  } else if (command == "toggle_maximize") {
    w->toggle_maximize();
  } else if (command == "internal_toggle_maximize") {
    // A double click on a drag region: only a window the user may maximise.
    if (w->maximizable()) w->toggle_maximize();
  } else if (command == "is_maximized") {
    inv.responder.resolve(w->is_maximized());
    return true;
  } else if (command == "close") {
    w->close();
  } else if (command == "start_dragging") {
    w->native().start_dragging();
  } else {
    return false;
  }
  inv.responder.resolve(nullptr);
  return true;
}

// ---------------------------------------------------------------- Builder

Builder::Builder(std::unique_ptr<Backend> backend) : app_(new App()) {
  app_->backend_ = std::move(backend);
  // Errors go to stderr unless error_sink() replaces this.
  app_->error_sink_ = std::make_shared<os::StderrSink>();
}

Builder& Builder::identifier(std::string id) {
  app_->identifier_ = std::move(id);
  return *this;
}

Builder& Builder::app_data_root(std::filesystem::path root) {
  app_->data_root_override_ = std::move(root);
  return *this;
}

Builder& Builder::error_sink(std::shared_ptr<os::ErrorSink> sink) {
  app_->error_sink_ = std::move(sink);
  return *this;
}

Builder& Builder::plugin(Plugin plugin) {
  registrations_.push_back("plugin:" + plugin.name);
  app_->plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::register_uri_scheme(std::string scheme, SchemeHandler handler) {
  registrations_.push_back("scheme:" + scheme);
  // The first registered scheme becomes the own scheme that handle_invoke passes to is_own_origin.
  if (app_->own_scheme_.empty()) app_->own_scheme_ = scheme;
  schemes_.emplace_back(std::move(scheme), std::move(handler));
  return *this;
}

void Builder::manage_erased(std::type_index type, std::shared_ptr<void> value) {
  // Recorded even when App refuses a duplicate type.
  registrations_.push_back("state:" + type_name(type));
  app_->manage_erased(type, std::move(value));
}

Builder& Builder::setup(SetupHook hook) {
  registrations_.push_back("setup");
  app_->setup_ = std::move(hook);
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  registrations_.push_back("invoke_handler");
  app_->invoke_handler_ = std::move(handler);
  return *this;
}

Builder& Builder::acl(Acl acl) {
  app_->acl_ = std::move(acl);
  return *this;
}

Builder& Builder::default_window_icon(Image icon) {
  app_->default_window_icon_ = std::move(icon);
  return *this;
}

Builder& Builder::runtime_threads(std::size_t workers, std::size_t blocking) {
  workers_ = workers;
  blocking_ = blocking;
  return *this;
}

Result<std::unique_ptr<App>> Builder::build() {
  // app_ is moved out on success, so a second build() fails here.
  if (!app_) return make_error("builder already used");
  if (app_->identifier_.empty()) return make_error("application identifier missing");
  // Zero workers means automatic: the reported core count with a floor of 2, e.g. 1 core or an
  // unknown count (0) gives 2.
  std::size_t workers = workers_ ? workers_ : std::max(2u, std::thread::hardware_concurrency());
  app_->runtime_ = std::make_unique<Runtime>(workers, blocking_);
  Backend& backend = *app_->backend_;
  // Schemes and page scripts are handed to the backend before attach; the scheme handlers are
  // moved out of schemes_.
  for (auto& [scheme, handler] : schemes_) backend.register_scheme(scheme, std::move(handler));
  for (const auto& p : app_->plugins_)
    if (!p.page_script.empty()) backend.add_page_script(p.page_script);
  backend.attach(*app_);
  return std::move(app_);
}

}  // namespace platform
