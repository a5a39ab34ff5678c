/*
 * Runs an App against an in-memory backend so that tests can drive windows, tray, scheme requests
 * and timers without a display. Posted tasks wait in a queue that runs only when pump is called,
 * either directly or from run, advance_clock, the simulation helpers or the TestApp methods.
 * Timers follow a virtual clock that moves only in advance_clock. Windows keep their state in
 * shared records that outlive the window object, so tests can inspect a destroyed window. Optional
 * fault strings make chosen backend calls fail. TestApp builds an App on this backend with a
 * throwaway data folder and turns page invokes into outcomes that a test can wait on.
 */
#include "platform/testing/memory_backend.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

namespace platform::testing {

// ---------------------------------------------------------------- MemoryWindow

void MemoryWindow::close() {
  App* app = backend_.app_;
  std::string label = r_->options.label;
  CloseRequest request;
  // The CloseRequested event carries the request, so a handler can prevent the close; only an
  // unprevented request goes on to destroy.
  WindowEvent event{WindowEventKind::CloseRequested, &request};
  app->deliver_window_event(label, event);
  if (!request.prevented()) destroy();
}

void MemoryWindow::destroy() {
  // The destroyed flag makes a second destroy do nothing, so the Destroyed event and
  // window_destroyed reach the app only once.
  if (r_->destroyed) return;
  r_->destroyed = true;
  r_->visible = false;
  std::string label = r_->options.label;
  App* app = backend_.app_;
  WindowEvent event{WindowEventKind::Destroyed};
  app->deliver_window_event(label, event);
  app->window_destroyed(label);
}

void MemoryWindow::set_position(PhysicalPosition p) {
  r_->position = p;
  WindowEvent event{WindowEventKind::Moved};
  event.position = p;
  backend_.app_->deliver_window_event(r_->options.label, event);
}

void MemoryWindow::navigate(const std::string& url) {
  // Navigation goes through page_navigates, so the window's on_navigation filter applies just as
  // it does to a navigation the page starts.
  backend_.page_navigates(r_->options.label, url);
}

void MemoryWindow::reload() {
  // The reload is counted and the page is reported as loading again; the URL is left as it was.
  ++r_->reloads;
  backend_.app_->page_loading(r_->options.label);
}

Result<void> MemoryWindow::set_background_color(Rgba c) {
  // An injected fault is returned before any state changes, and the same holds for the three
  // setters below.
  if (backend_.faults.background_color) return make_error(*backend_.faults.background_color);
  r_->background_color = c;
  return {};
}

Result<void> MemoryWindow::set_context_menu_enabled(bool e) {
  if (backend_.faults.context_menu) return make_error(*backend_.faults.context_menu);
  r_->context_menu_enabled = e;
  return {};
}

Result<void> MemoryWindow::set_browser_accelerator_keys_enabled(bool e) {
  if (backend_.faults.accelerator_keys) return make_error(*backend_.faults.accelerator_keys);
  r_->accelerator_keys_enabled = e;
  return {};
}

Result<void> MemoryWindow::set_permission_handler(PermissionHandler h) {
  if (backend_.faults.permission_handler) return make_error(*backend_.faults.permission_handler);
  r_->permission_handler = std::move(h);
  return {};
}

// ---------------------------------------------------------------- MemoryTray

MenuItem* MemoryTray::find(const std::string& id) {
  // Separators are skipped even when their id matches, so they can never be edited by id.
  for (auto& item : r_->spec.menu)
    if (!item.separator && item.id == id) return &item;
  return nullptr;
}

Result<void> MemoryTray::set_item_text(const std::string& id, const std::string& text) {
  MenuItem* item = find(id);
  if (!item) return make_error("no menu item " + id);
  item->text = text;
  return {};
}

Result<void> MemoryTray::set_item_icon(const std::string& id, std::optional<Image> icon) {
  MenuItem* item = find(id);
  if (!item) return make_error("no menu item " + id);
  item->icon = std::move(icon);
  return {};
}

Result<void> MemoryTray::set_item_enabled(const std::string& id, bool enabled) {
  MenuItem* item = find(id);
  if (!item) return make_error("no menu item " + id);
  item->enabled = enabled;
  return {};
}

Result<void> MemoryTray::set_tooltip(const std::string& tooltip) {
  r_->spec.tooltip = tooltip;
  return {};
}

Result<void> MemoryTray::set_icon(const Image& icon) {
  r_->spec.icon = icon;
  return {};
}

// ---------------------------------------------------------------- MemoryBackend

MemoryBackend::MemoryBackend() : ui_thread_(std::this_thread::get_id()) {
  // One primary monitor is set up, 1920x1080, with a work area 40 pixels shorter. Centered windows
  // are placed on this work area.
  Monitor primary;
  primary.name = "primary";
  primary.bounds = {{0, 0}, {1920, 1080}};
  primary.work_area = {{0, 0}, {1920, 1040}};
  primary.primary = true;
  monitor_list.push_back(primary);
}

void MemoryBackend::register_scheme(const std::string& scheme, SchemeHandler handler) {
  schemes_[scheme] = std::move(handler);
}

int MemoryBackend::run(std::function<void()> on_ready) {
  // The thread that calls run becomes the UI thread, replacing the constructor's choice.
  ui_thread_ = std::this_thread::get_id();
  on_ready();
  while (!exit_code_) {
    // Sleeps 1 ms only when a pump ran nothing, so a busy queue is drained without delay.
    if (pump() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return *exit_code_;
}

void MemoryBackend::request_exit(int code) {
  // The first requested code wins; later requests while run is still looping do not change it.
  if (!exit_code_) exit_code_ = code;
}

void MemoryBackend::post(std::function<void()> task) {
  std::lock_guard lock(queue_mutex_);
  queue_.push_back(std::move(task));
}

bool MemoryBackend::post_after(std::chrono::milliseconds delay, std::function<void()>& task) {
  std::lock_guard lock(timers_mutex_);
  // Timers are keyed by virtual due time and run only from advance_clock, never with real time.
  timers_.emplace(clock_ + delay, std::move(task));
  return true;
}

std::size_t MemoryBackend::pending_timers() const {
  std::lock_guard lock(timers_mutex_);
  return timers_.size();
}

// Runs every timer due by clock_ + by, in due order. Before each timer runs, the clock is set to
// its due time, so a timer it posts is timed from that moment. For example, with the clock at 0
// and timers at 100 and 250, advancing by 200 runs the 100 timer; a 50 ms timer that it posts runs
// at 150. The clock then rests at 200, and the 250 timer stays pending.
int MemoryBackend::advance_clock(std::chrono::milliseconds by) {
  const auto target = clock_ + by;
  int ran = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(timers_mutex_);
      auto first = timers_.begin();
      if (first == timers_.end() || first->first > target) break;
      clock_ = first->first;
      // The task is taken out and the lock released before it runs, so the task may post timers
      // itself.
      task = std::move(first->second);
      timers_.erase(first);
    }
    task();
    ++ran;
    // Tasks queued by the timer run before the next timer fires.
    pump();
  }
  std::lock_guard lock(timers_mutex_);
  clock_ = target;
  return ran;
}

Result<std::unique_ptr<NativeWindow>> MemoryBackend::create_window(const WindowOptions& options) {
  if (faults.create_window) return make_error(*faults.create_window);
  auto record = std::make_shared<MemoryWindowRecord>();
  record->options = options;
  record->url = options.url;
  record->visible = options.visible;
  // A window only counts as focused when it is also visible.
  record->focused = options.visible && options.focused;
  record->always_on_top = options.always_on_top;
  record->theme = options.theme;
  record->title = options.title;
  record->size = {static_cast<int>(options.inner_size.width),
                  static_cast<int>(options.inner_size.height)};
  // Centering wins over an explicit position. An 800x600 window on the 1920x1040 work area lands
  // at (560, 220).
  if (options.center && !monitor_list.empty()) {
    const Rect& area = monitor_list.front().work_area;
    record->position = {area.position.x + (area.size.width - record->size.width) / 2,
                        area.position.y + (area.size.height - record->size.height) / 2};
  } else if (options.position) {
    record->position = *options.position;
  }
  // Reusing a label replaces the stored record; the old window object keeps its own.
  records_[options.label] = record;
  windows_created.push_back(options.label);
  return std::unique_ptr<NativeWindow>(std::make_unique<MemoryWindow>(*this, record));
}

Result<std::unique_ptr<NativeTray>> MemoryBackend::create_tray(const TraySpec& spec,
                                                               TrayHandlers handlers) {
  if (faults.create_tray) return make_error(*faults.create_tray);
  // A new tray replaces the previous one, and tray clicks and events then go to the new handlers.
  tray_ = std::make_shared<MemoryTrayRecord>(MemoryTrayRecord{spec, std::move(handlers)});
  return std::unique_ptr<NativeTray>(std::make_unique<MemoryTray>(tray_));
}

int MemoryBackend::pump() {
  int ran = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(queue_mutex_);
      // Tasks are popped one at a time with the lock released while they run, so a task may post.
      // Tasks posted during a pump run in the same call.
      if (queue_.empty()) break;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
    ++ran;
  }
  return ran;
}

// The limit is wall-clock time, and done is checked after every pump, so a condition that is
// already met still costs one pump.
bool MemoryBackend::pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    pump();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

MemoryWindowRecord* MemoryBackend::window(const std::string& label) {
  auto it = records_.find(label);
  // Destroyed windows are hidden here; window_record below still returns them.
  if (it == records_.end() || it->second->destroyed) return nullptr;
  return it->second.get();
}

std::shared_ptr<MemoryWindowRecord> MemoryBackend::window_record(const std::string& label) {
  auto it = records_.find(label);
  return it == records_.end() ? nullptr : it->second;
}

bool MemoryBackend::request_close(const std::string& label) {
  Window* w = app_->get_window(label);
  if (!w) return false;
  auto record = records_[label];
  w->close();
  pump();
  // True means the window survived, because a close handler prevented the close.
  return !record->destroyed;
}

void MemoryBackend::move_window(const std::string& label, PhysicalPosition to) {
  if (Window* w = app_->get_window(label)) w->native().set_position(to);
}

bool MemoryBackend::page_navigates(const std::string& label, const std::string& url) {
  auto record = window_record(label);
  if (!record) return false;
  // A window without an on_navigation filter allows every URL. Refused URLs are recorded and leave
  // the URL unchanged.
  bool allowed = !record->options.on_navigation || record->options.on_navigation(url);
  if (!allowed) {
    record->refused_navigations.push_back(url);
    return false;
  }
  record->url = url;
  app_->page_loading(label);
  return true;
}

PermissionDecision MemoryBackend::page_asks_permission(const std::string& label,
                                                       PermissionKind kind,
                                                       std::optional<std::string> frame_url) {
  auto record = window_record(label);
  if (!record) return PermissionDecision::Deny;
  // The asker is the frame's URL when given, else the page's current URL.
  const std::string asker = frame_url.value_or(record->url);
  PermissionDecision decision = PermissionDecision::Default;
  // Without a handler the decision is Default, and a handler that throws counts as Deny. Every ask
  // on a known window is recorded; an unknown window is denied without a record.
  if (record->permission_handler) {
    try {
      decision = record->permission_handler(kind, asker);
    } catch (...) {
      decision = PermissionDecision::Deny;
    }
  }
  record->permissions_asked.push_back({kind, asker, decision});
  return decision;
}

bool MemoryBackend::page_opens_window(const std::string& label, const std::string& url) {
  auto record = window_record(label);
  if (!record) return false;
  // Opening is allowed only when an on_new_window filter exists and returns true.
  return record->options.on_new_window && record->options.on_new_window(url);
}

std::optional<SchemeResponse> MemoryBackend::fetch(const std::string& url) {
  // The scheme is everything before the first colon; a scheme with no registered handler answers
  // nullopt.
  auto colon = url.find(':');
  if (colon == std::string::npos) return std::nullopt;
  auto it = schemes_.find(url.substr(0, colon));
  if (it == schemes_.end()) return std::nullopt;
  SchemeRequest request;
  request.url = url;
  auto start = url.find('/', url.find("//") == std::string::npos ? colon + 1 : url.find("//") + 2);
  std::string path = start == std::string::npos ? "/" : url.substr(start);
  path = path.substr(0, path.find_first_of("?#"));
  request.path = path;
  std::optional<SchemeResponse> out;
  SchemeResponder responder([&](SchemeResponse r) { out = std::move(r); });
  it->second(request, responder);
  // Only an answer the handler gives during the call is returned; otherwise nullopt.
  return out;
}

void MemoryBackend::click_tray_item(const std::string& id) {
  // The pump afterwards runs whatever the handlers queued, so the test sees the effects at once.
  if (tray_ && tray_->handlers.on_menu_item) tray_->handlers.on_menu_item(id);
  pump();
}

void MemoryBackend::tray_event(TrayEventKind kind) {
  if (tray_ && tray_->handlers.on_tray_event) tray_->handlers.on_tray_event(kind);
  pump();
}

// ---------------------------------------------------------------- TestApp

namespace {
uint64_t next_test_app_id() {
  // The counter is shared by every TestApp in the process; together with the pid it keeps data
  // folders apart.
  static std::atomic<uint64_t> id{0};
  return ++id;
}
}  // namespace

TestApp::TestApp(const std::function<void(Builder&)>& configure) {
  auto backend = std::make_unique<MemoryBackend>();
  // The raw pointer is taken before ownership moves into the builder; it stays valid while the app
  // owns the backend.
  backend_ = backend.get();
  Builder builder(std::move(backend));
  builder.identifier("com.example.test");
  // Never the user's real data folder; a test may point it elsewhere.
  data_root_ = std::filesystem::temp_directory_path() / ("test-app-" + std::to_string(::getpid()) +
                                                         "-" + std::to_string(next_test_app_id()));
  // The data root is set before configure, so the test's configure step can still replace it.
  builder.app_data_root(data_root_);
  configure(builder);
  auto built = builder.build();
  if (!built) throw std::runtime_error(built.error());
  app_ = std::move(built.value());
}

TestApp::~TestApp() {
  // The runtime is shut down and the tasks it leaves behind are pumped before the data folder is
  // deleted. Errors from the removal are ignored.
  if (app_) app_->runtime().shutdown();
  if (backend_) backend_->pump();
  std::error_code ignored;
  std::filesystem::remove_all(data_root_, ignored);
}

std::shared_ptr<InvokeOutcome> TestApp::invoke_async(const std::string& label,
                                                     const std::string& command, Json args,
                                                     std::optional<std::string> url) {
  auto outcome = std::make_shared<InvokeOutcome>();
  Invoke inv;
  inv.command = command;
  inv.args = std::move(args);
  inv.window_label = label;
  // An explicit URL wins. Otherwise the live window's current URL is used, and for an unknown or
  // destroyed window the page URL stays empty.
  if (url) {
    inv.page_url = *url;
  } else if (auto* w = backend_->window(label)) {
    inv.page_url = w->url;
  }
  // The outcome is shared, so the callback can fill it in after invoke_async has returned.
  inv.responder = Responder(*app_, command, [outcome](bool ok, const Json& value) {
    outcome->answered = true;
    outcome->ok = ok;
    outcome->value = value;
  });
  app_->handle_invoke(std::move(inv));
  return outcome;
}

InvokeOutcome TestApp::invoke(const std::string& label, const std::string& command, Json args,
                              std::optional<std::string> url) {
  auto outcome = invoke_async(label, command, std::move(args), std::move(url));
  // The outcome is returned even if the wait ran out, with answered still false.
  backend_->pump_until([&] { return outcome->answered; });
  return *outcome;
}

uint64_t TestApp::listen(const std::string& label, const std::string& event) {
  // Channel ids count up per TestApp; the handler text "__CHANNEL__:<id>" ties the event listener
  // to that channel.
  uint64_t channel = next_channel_++;
  auto out = invoke(label, "plugin:event|listen",
                    Json{{"event", event}, {"handler", "__CHANNEL__:" + std::to_string(channel)}});
  if (!out.ok) throw std::runtime_error("listen refused: " + out.error());
  return channel;
}

std::vector<std::pair<std::string, Json>> TestApp::events(const std::string& label) {
  backend_->pump();
  std::vector<std::pair<std::string, Json>> out;
  auto record = backend_->window_record(label);
  if (!record) return out;
  // Messages are scanned in arrival order across every channel, and only channel messages that
  // carry an "event" field are kept.
  for (const auto& m : record->page_messages) {
    if (m.value("kind", "") != "channel") continue;
    const Json& msg = m["message"];
    if (msg.is_object() && msg.contains("event"))
      out.emplace_back(msg["event"].get<std::string>(), msg["payload"]);
  }
  return out;
}

std::vector<Json> TestApp::channel_messages(const std::string& label, uint64_t channel_id) {
  backend_->pump();
  std::vector<Json> out;
  auto record = backend_->window_record(label);
  if (!record) return out;
  for (const auto& m : record->page_messages)
    if (m.value("kind", "") == "channel" && m["id"] == channel_id) out.push_back(m["message"]);
  return out;
}

}  // namespace platform::testing
