#pragma once
// In-memory backend for tests: windows, pages and the tray are records. A test
// acts as the UI thread: it invokes commands as a page of a given window would,
// pumps posted work, reads what was sent to pages, requests closes and clicks
// tray items. No display is needed.

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/app.h"

namespace platform::testing {

class MemoryBackend;

struct MemoryWindowRecord {
  WindowOptions options;  // as created
  std::string url;
  bool visible = true;
  bool minimized = false;
  bool maximized = false;
  bool focused = false;
  bool always_on_top = false;
  bool destroyed = false;
  std::optional<Theme> theme;
  std::optional<Image> overlay_icon;
  double zoom = 1.0;
  PhysicalPosition position;
  PhysicalSize size;
  std::string title;
  bool context_menu_enabled = true;
  bool accelerator_keys_enabled = true;
  PermissionHandler permission_handler;
  // Every permission the page asked for, with the handler's decision.
  struct PermissionAsked {
    PermissionKind kind;
    std::string url;
    PermissionDecision decision;
  };
  std::vector<PermissionAsked> permissions_asked;
  std::optional<Rgba> background_color;
  std::optional<Rgba> webview_background_color;
  std::vector<Json> page_messages;  // everything sent to the page, in order
  // Called for each message as it is sent (tests look at the window then).
  std::function<void(const Json&)> on_page_message;
  std::vector<std::string> refused_navigations;
  int reloads = 0;
  int drags = 0;
};

class MemoryWindow : public NativeWindow {
 public:
  MemoryWindow(MemoryBackend& backend, std::shared_ptr<MemoryWindowRecord> record)
      : backend_(backend), r_(std::move(record)) {}
  void show() override { r_->visible = true; }
  void hide() override { r_->visible = false; }
  void set_focus() override { r_->focused = true; }
  void minimize() override { r_->minimized = true; }
  void unminimize() override { r_->minimized = false; }
  void toggle_maximize() override { r_->maximized = !r_->maximized; }
  bool is_maximized() const override { return r_->maximized; }
  bool is_minimized() const override { return r_->minimized; }
  bool is_visible() const override { return r_->visible; }
  bool is_focused() const override { return r_->focused; }
  void close() override;
  void destroy() override;
  void start_dragging() override { ++r_->drags; }
  void set_title(const std::string& t) override { r_->title = t; }
  void set_always_on_top(bool on) override { r_->always_on_top = on; }
  void set_theme(std::optional<Theme> t) override { r_->theme = t; }
  void set_overlay_icon(std::optional<Image> icon) override { r_->overlay_icon = std::move(icon); }
  Result<void> set_zoom(double f) override {
    r_->zoom = f;
    return {};
  }
  void set_position(PhysicalPosition p) override;
  PhysicalPosition outer_position() const override { return r_->position; }
  PhysicalSize outer_size() const override { return r_->size; }
  void navigate(const std::string& url) override;
  void reload() override;
  std::string current_url() const override { return r_->url; }
  void send_to_page(const Json& message) override {
    r_->page_messages.push_back(message);
    if (r_->on_page_message) r_->on_page_message(message);
  }
  Result<void> set_background_color(Rgba c) override;
  Result<void> set_webview_background_color(Rgba c) override {
    r_->webview_background_color = c;
    return {};
  }
  Result<void> set_context_menu_enabled(bool e) override;
  Result<void> set_browser_accelerator_keys_enabled(bool e) override;
  Result<void> set_permission_handler(PermissionHandler h) override;

 private:
  MemoryBackend& backend_;
  std::shared_ptr<MemoryWindowRecord> r_;
};

struct MemoryTrayRecord {
  TraySpec spec;
  TrayHandlers handlers;
  bool embedded = true;  // a tray host shows the icon
};

class MemoryTray : public NativeTray {
 public:
  explicit MemoryTray(std::shared_ptr<MemoryTrayRecord> r) : r_(std::move(r)) {}
  Result<void> set_item_text(const std::string& id, const std::string& text) override;
  Result<void> set_item_icon(const std::string& id, std::optional<Image> icon) override;
  Result<void> set_item_enabled(const std::string& id, bool enabled) override;
  Result<void> set_tooltip(const std::string& tooltip) override;
  Result<void> set_icon(const Image& icon) override;
  bool is_embedded() const override { return r_->embedded; }

 private:
  MenuItem* find(const std::string& id);
  std::shared_ptr<MemoryTrayRecord> r_;
};

struct Notification {
  std::string title;
  std::string body;
};

// Failures a test can inject into the backend.
struct MemoryFaults {
  std::optional<std::string> create_window;  // error text of the next window build(s)
  std::optional<std::string> create_tray;
  std::optional<std::string> context_menu;
  std::optional<std::string> accelerator_keys;
  std::optional<std::string> permission_handler;
  std::optional<std::string> background_color;
};

class MemoryBackend : public Backend {
 public:
  MemoryBackend();

  // Backend
  void register_scheme(const std::string& scheme, SchemeHandler handler) override;
  void add_page_script(const std::string& script) override { page_scripts.push_back(script); }
  void attach(App& app) override { app_ = &app; }
  int run(std::function<void()> on_ready) override;
  void request_exit(int code) override;
  void post(std::function<void()> task) override;
  bool is_ui_thread() const override { return std::this_thread::get_id() == ui_thread_; }
  // Timers run on a test-driven clock: see advance_clock.
  bool post_after(std::chrono::milliseconds delay, std::function<void()>& task) override;
  std::chrono::steady_clock::time_point now() const override {
    return std::chrono::steady_clock::time_point(clock());
  }
  Result<std::unique_ptr<NativeWindow>> create_window(const WindowOptions& options) override;
  std::vector<Monitor> monitors() const override { return monitor_list; }
  Result<std::unique_ptr<NativeTray>> create_tray(const TraySpec& spec,
                                                  TrayHandlers handlers) override;
  void show_notification(const std::string& title, const std::string& body) override {
    notifications.push_back({title, body});
  }

  // ---- test side; call from the thread that created the backend (the UI thread)
  // Runs every posted task; returns how many ran.
  int pump();
  // Pumps until `done` holds or the time runs out; returns `done()`.
  bool pump_until(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10));

  MemoryWindowRecord* window(const std::string& label);
  // The record stays readable after the window is destroyed.
  std::shared_ptr<MemoryWindowRecord> window_record(const std::string& label);
  // The user closes the window; returns true when the close was prevented.
  bool request_close(const std::string& label);
  void move_window(const std::string& label, PhysicalPosition to);
  // The page asks to navigate; returns whether the guard allowed it.
  bool page_navigates(const std::string& label, const std::string& url);
  bool page_opens_window(const std::string& label, const std::string& url);
  // The engine's process behind the window's page ends (a crash, a kill).
  void page_process_ends(const std::string& label) { app_->page_process_ended(label); }
  // The page asks for a permission; the engine's default (no handler, or the
  // handler's Default) is a refusal, as on the real backend. `frame_url`: the
  // document of the frame that asks, the window's page when not given.
  PermissionDecision page_asks_permission(const std::string& label, PermissionKind kind,
                                          std::optional<std::string> frame_url = std::nullopt);
  std::optional<SchemeResponse> fetch(const std::string& url);

  MemoryTrayRecord* tray() { return tray_.get(); }
  void click_tray_item(const std::string& id);
  void tray_event(TrayEventKind kind);

  std::optional<int> exit_code() const { return exit_code_; }

  // Moves the timer clock on by `by`, running every timer that falls due on
  // the way in due order (and the work each one posts). Returns how many ran.
  int advance_clock(std::chrono::milliseconds by);
  std::chrono::milliseconds clock() const {
    std::lock_guard lock(timers_mutex_);
    return clock_;
  }
  std::size_t pending_timers() const;

  std::vector<Monitor> monitor_list;
  std::vector<std::string> page_scripts;
  std::vector<Notification> notifications;
  MemoryFaults faults;
  std::vector<std::string> windows_created;  // labels in order

 private:
  friend class MemoryWindow;
  App* app_ = nullptr;
  std::thread::id ui_thread_;
  std::mutex queue_mutex_;
  std::deque<std::function<void()>> queue_;
  std::optional<int> exit_code_;
  std::map<std::string, SchemeHandler> schemes_;
  std::map<std::string, std::shared_ptr<MemoryWindowRecord>> records_;
  std::shared_ptr<MemoryTrayRecord> tray_;
  std::chrono::milliseconds clock_{0};
  mutable std::mutex timers_mutex_;
  std::multimap<std::chrono::milliseconds, std::function<void()>> timers_;
};

// What a page got back from one call.
struct InvokeOutcome {
  bool answered = false;
  bool ok = false;
  Json value;  // the resolved value, or the rejection (a JSON string)
  std::string error() const { return value.is_string() ? value.get<std::string>() : value.dump(); }
};

// An App on the in-memory backend, with page-side helpers.
class TestApp {
 public:
  // `configure` registers what the program registers; build() is called here.
  explicit TestApp(const std::function<void(Builder&)>& configure);
  ~TestApp();

  App& app() { return *app_; }
  MemoryBackend& backend() { return *backend_; }
  Result<void> start() { return app_->ready(); }

  // Calls `command` as the page in window `label` would, with the page at `url`
  // (default: the window's current URL), and waits for the answer.
  InvokeOutcome invoke(const std::string& label, const std::string& command,
                       Json args = Json::object(), std::optional<std::string> url = std::nullopt);
  // Calls without waiting; the outcome fills in when answered.
  std::shared_ptr<InvokeOutcome> invoke_async(const std::string& label, const std::string& command,
                                              Json args = Json::object(),
                                              std::optional<std::string> url = std::nullopt);
  // Events delivered to the page of `label` (listened to through the bridge).
  std::vector<std::pair<std::string, Json>> events(const std::string& label);
  // Registers a page listener for `event` as the bridge would; returns the channel id.
  uint64_t listen(const std::string& label, const std::string& event);
  std::vector<Json> channel_messages(const std::string& label, uint64_t channel_id);

 private:
  MemoryBackend* backend_ = nullptr;
  std::filesystem::path data_root_;
  std::unique_ptr<App> app_;
  uint64_t next_channel_ = 1000;
};

}  // namespace platform::testing
