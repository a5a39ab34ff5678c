#pragma once
// Windows with one web view each. Every Window method must be called on the
// UI thread (see App::run_on_main_thread); handles stay valid while the App lives.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/page_recovery.h"
#include "platform/core/result.h"
#include "platform/core/types.h"

namespace platform {

class App;
class Window;

// A close request can be prevented by the window-event handler.
class CloseRequest {
 public:
  void prevent() { prevented_ = true; }
  bool prevented() const { return prevented_; }

 private:
  bool prevented_ = false;
};

enum class WindowEventKind { CloseRequested, Moved, Resized, Focused, Unfocused, Destroyed };

struct WindowEvent {
  WindowEventKind kind;
  CloseRequest* close = nullptr;  // CloseRequested only
  PhysicalPosition position;      // Moved only
  PhysicalSize size;              // Resized only
};

using WindowEventHandler = std::function<void(Window&, const WindowEvent&)>;
// Takes over when the engine's process behind the window's page ended:
// answers true once it has shown something of its own, false to leave the
// reload or the built-in page to the window (UI thread).
using PageProcessEndHandler = std::function<bool(Window&)>;
// Answers whether the web view may go to `url`. Applied to every frame.
using NavigationHandler = std::function<bool(const std::string& url)>;
// Answers whether a page may open a new window at `url`; refused by default.
using NewWindowHandler = std::function<bool(const std::string& url)>;
// Requests about content name the frame that asks by its document's URL,
// `frame_url`: empty when the backend cannot prove which frame asked (the
// engine may not say; a backend then vouches only for a document whose every
// frame shares the top document's origin). Never the top document's URL
// merely because the frame sits inside it.
//
// Answers whether the frame at `frame_url` may save `url` (a blob: or data:
// address, as a link with a download name gives) into the user's download
// folder; refused by default, and the navigation guard then decides as usual.
// A backend lets no other download land.
using DownloadHandler = std::function<bool(const std::string& url, const std::string& frame_url)>;
// Default leaves the engine's answer to a request nobody grants: a refusal.
using PermissionHandler =
    std::function<PermissionDecision(PermissionKind kind, const std::string& frame_url)>;

struct WindowOptions {
  std::string label;
  std::string url;
  std::string title;
  Size inner_size{800, 600};
  std::optional<Size> min_inner_size;
  std::optional<PhysicalPosition> position;  // physical pixels; ignored when centered
  bool center = false;
  bool resizable = true;
  bool fullscreen = false;
  bool decorations = true;
  bool shadow = true;
  bool visible = true;
  bool focused = true;
  bool minimizable = true;
  bool maximizable = true;
  bool closable = true;
  bool skip_taskbar = false;
  bool always_on_top = false;
  bool transparent = false;
  std::optional<Theme> theme;
  std::optional<Rgba> background_color;
  std::optional<Image> icon;  // none: the app's default window icon
  NavigationHandler on_navigation;
  NewWindowHandler on_new_window;
  DownloadHandler on_download;
  // The built-in page the window shows when the engine's process behind its
  // page ends again soon after the last time (PageRecoveryRule); it passes
  // the navigation guard like any page. Empty: the window only reloads.
  std::string crash_page_url;
};

// What a backend must do for one native window and its web view.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void set_focus() = 0;
  virtual void minimize() = 0;
  virtual void unminimize() = 0;
  virtual void toggle_maximize() = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_visible() const = 0;
  virtual bool is_focused() const = 0;
  virtual void close() = 0;  // asks; the window-event handler may prevent it
  virtual void destroy() = 0;
  virtual void start_dragging() = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual void set_always_on_top(bool on) = 0;
  virtual void set_theme(std::optional<Theme> theme) = 0;
  virtual void set_overlay_icon(std::optional<Image> icon) = 0;
  // Background colour of the window, and of its web view; a backend that
  // cannot set one reports it.
  virtual Result<void> set_background_color(Rgba color) {
    (void)color;
    return make_error("background colour not supported");
  }
  virtual Result<void> set_webview_background_color(Rgba color) {
    (void)color;
    return make_error("web view background colour not supported");
  }
  virtual Result<void> set_zoom(double factor) = 0;
  virtual void set_position(PhysicalPosition position) = 0;
  virtual PhysicalPosition outer_position() const = 0;
  virtual PhysicalSize outer_size() const = 0;
  virtual void navigate(const std::string& url) = 0;
  virtual void reload() = 0;
  virtual std::string current_url() const = 0;  // main frame, read from the engine
  virtual void send_to_page(const Json& message) = 0;
  // Native web view settings; each may fail on its own.
  virtual Result<void> set_context_menu_enabled(bool enabled) = 0;
  virtual Result<void> set_browser_accelerator_keys_enabled(bool enabled) = 0;
  virtual Result<void> set_permission_handler(PermissionHandler handler) = 0;
};

class Window {
 public:
  // `maximizable`: whether the user may maximise the window (its options'
  // resizable and maximizable together).
  Window(App& app, std::string label, std::unique_ptr<NativeWindow> native, bool maximizable = true,
         std::string crash_page_url = {});

  const std::string& label() const { return label_; }
  bool maximizable() const { return maximizable_; }
  App& app() { return app_; }
  NativeWindow& native() { return *native_; }

  void show() { native_->show(); }
  void hide() { native_->hide(); }
  void set_focus() { native_->set_focus(); }
  void minimize() { native_->minimize(); }
  void unminimize() { native_->unminimize(); }
  void toggle_maximize() { native_->toggle_maximize(); }
  bool is_maximized() const { return native_->is_maximized(); }
  bool is_minimized() const { return native_->is_minimized(); }
  bool is_visible() const { return native_->is_visible(); }
  bool is_focused() const { return native_->is_focused(); }
  void close() { native_->close(); }
  void destroy() { native_->destroy(); }
  void set_title(const std::string& t) { native_->set_title(t); }
  void set_always_on_top(bool on) { native_->set_always_on_top(on); }
  void set_theme(std::optional<Theme> t) { native_->set_theme(t); }
  void set_overlay_icon(std::optional<Image> icon) { native_->set_overlay_icon(std::move(icon)); }
  Result<void> set_background_color(Rgba c) { return native_->set_background_color(c); }
  Result<void> set_webview_background_color(Rgba c) {
    return native_->set_webview_background_color(c);
  }
  Result<void> set_zoom(double factor) { return native_->set_zoom(factor); }
  void set_position(PhysicalPosition p) { native_->set_position(p); }
  PhysicalPosition outer_position() const { return native_->outer_position(); }
  PhysicalSize outer_size() const { return native_->outer_size(); }
  std::string url() const { return native_->current_url(); }
  void navigate(const std::string& url) { native_->navigate(url); }
  void reload() { native_->reload(); }

  void on_window_event(WindowEventHandler handler) { event_handler_ = std::move(handler); }
  void on_page_process_ended(PageProcessEndHandler handler) {
    process_end_handler_ = std::move(handler);
  }
  // Called by the backend on the UI thread.
  void dispatch_event(const WindowEvent& event);
  // The engine's process behind the page ended at `now`: the handler's page,
  // else reload, or the built-in page when it ended again soon (UI thread).
  // Every end counts towards "again soon", taken over or not.
  void recover_page(PageRecoveryRule::Clock::time_point now);

 private:
  App& app_;
  std::string label_;
  std::unique_ptr<NativeWindow> native_;
  bool maximizable_;
  std::string crash_page_url_;
  PageRecoveryRule recovery_;
  WindowEventHandler event_handler_;
  PageProcessEndHandler process_end_handler_;
};

}  // namespace platform
