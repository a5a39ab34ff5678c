#pragma once
// Shared between the GTK backend's files; not for programs.
//
// Thread rule: GTK and WebKit are touched only on the UI thread (the thread
// that made the backend and runs its loop). Other threads reach it only through
// GtkBackend::post, which queues without blocking; queued tasks run in order.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "platform/core/app.h"
#include "platform/gtk/gtk_backend.h"

namespace platform::gtk {

class GtkBackend final : public Backend {
 public:
  explicit GtkBackend(GtkBackendOptions options);
  ~GtkBackend() override;

  void register_scheme(const std::string& scheme, SchemeHandler handler) override;
  void add_page_script(const std::string& script) override;
  void attach(App& app) override;
  int run(std::function<void()> on_ready) override;
  void request_exit(int code) override;
  void post(std::function<void()> task) override;
  // A GLib timeout on the UI thread's loop; any thread.
  bool post_after(std::chrono::milliseconds delay, std::function<void()>& task) override;
  bool is_ui_thread() const override { return std::this_thread::get_id() == ui_thread_; }
  Result<std::unique_ptr<NativeWindow>> create_window(const WindowOptions& options) override;
  std::vector<Monitor> monitors() const override;
  Result<std::unique_ptr<NativeTray>> create_tray(const TraySpec& spec,
                                                  TrayHandlers handlers) override;
  void show_notification(const std::string& title, const std::string& body) override;

  App& app() { return *app_; }
  const GtkBackendOptions& options() const { return options_; }
  WebKitWebContext* context() { return context_; }
  // A fresh content manager with the bridge, the relay and the plug-in
  // scripts, and the command handler of the isolated world.
  WebKitUserContentManager* new_content_manager();

  // Web views handed to a WebDriver session come from here (automation only).
  void track_view(WebKitWebView* view, bool alive);

  // A download of `url` that `view` let through and is about to start; the
  // download stand-in saves only downloads taken from here.
  void expect_download(WebKitWebView* view, std::string url);
  bool take_expected_download(WebKitWebView* view, const std::string& url);

 private:
  struct Timer {
    GtkBackend* backend;
    std::function<void()> task;
    guint source = 0;
  };
  static gboolean drain(gpointer self);
  static gboolean fire(gpointer timer);
  void create_context();

  GtkBackendOptions options_;
  App* app_ = nullptr;
  std::thread::id ui_thread_;
  GMainLoop* loop_ = nullptr;
  std::optional<int> exit_code_;

  std::mutex queue_mutex_;  // guards queue_, drain_scheduled_ and timers_
  std::deque<std::function<void()>> queue_;
  bool drain_scheduled_ = false;
  std::set<guint> timers_;  // timeouts not yet fired, removed with the backend

  std::vector<std::pair<std::string, SchemeHandler>> schemes_;
  std::vector<std::string> page_scripts_;
  WebKitWebContext* context_ = nullptr;
  std::vector<WebKitUserScript*> user_scripts_;
  std::vector<WebKitWebView*> views_;  // alive, in creation order
  std::vector<std::pair<WebKitWebView*, std::string>> expected_downloads_;
};

// webkit_scheme.cpp: answers one request of a registered scheme.
void serve_scheme_request(WebKitURISchemeRequest* request, const SchemeHandler& handler);

// webkit_bridge.cpp: page calls in, messages out.
void connect_bridge(GtkBackend& backend, WebKitUserContentManager* ucm, WebKitWebView* view,
                    const std::string& window_label);
void send_to_page(WebKitWebView* view, const Json& message);

// webkit_frames.cpp: calls `done` (UI thread, later) with the URL of the
// frame that made the view's current request, or with "" when the engine
// cannot prove which frame it was: the top document's URL when every frame
// in it shares the top document's origin.
void find_requesting_frame(WebKitWebView* view, std::function<void(std::string)> done);
// The same answer for a request made while the page waits for it (a
// clipboard read), from the count taken at the user's latest input to the
// view: "" unless that count has come back. count_frames_at_input starts
// counting at every input.
void count_frames_at_input(WebKitWebView* view);
std::string frame_at_last_input(WebKitWebView* view);

// blob: and data: addresses: what a page's download link points at.
bool is_download_address(const std::string& url);
// Saves downloads that a window let through (expect_download) into the
// user's download folder under the page's name, never over an existing file;
// every other download is cancelled before it writes (webkit_download.cpp).
void connect_downloads(GtkBackend& backend, WebKitWebContext* context);

// gtk_window.cpp
Result<std::unique_ptr<NativeWindow>> make_web_window(GtkBackend& backend,
                                                      const WindowOptions& options);

// gtk_tray.cpp
Result<std::unique_ptr<NativeTray>> make_status_icon_tray(const TraySpec& spec,
                                                          TrayHandlers handlers);

// RGBA image as a pixbuf (new reference), or null for an empty image.
GdkPixbuf* pixbuf_from_image(const Image& image);

}  // namespace platform::gtk
