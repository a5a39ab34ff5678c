/*
 * Builds the GTK backend and its one WebKit context, then serves as the UI thread's event loop and
 * task queue. make_gtk_backend initialises GTK. attach stores the App and calls create_context,
 * which reads the schemes and page scripts registered so far, so registration has to come first.
 * Other threads hand in work through post and post_after under queue_mutex_, while run owns the
 * main loop and request_exit ends it once. Monitors are reported in physical pixels, notifications
 * go over the session bus, and RGBA images become pixbufs for windows and the tray.
 */
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/bridge/bridge.h"
#include "platform/core/trace.h"
#include "platform/gtk/gtk_internal.h"
#include "platform/gtk/memory_pressure.h"
#include "platform/os/notification_text.h"

namespace platform::gtk {

namespace {

// Answers a WebDriver request for a view with the first view still alive, or null when there is
// none. The pointer is the backend's views_ list, which track_view keeps current.
WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer self) {
  // The session drives the program's first window; its view was built for it.
  auto& views = *static_cast<std::vector<WebKitWebView*>*>(self);
  return views.empty() ? nullptr : views.front();
}

// Names the session after the program, or "program" when no name is set. create-web-view then
// takes its views from the same views_ list.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer views) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, g_get_prgname() ? g_get_prgname() : "program");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), views);
}

// Forwards the C callback to the handler stored in schemes_. create_context took the handler's
// address from that vector, so schemes_ must not grow after create_context has run.
void on_scheme_request(WebKitURISchemeRequest* request, gpointer handler) {
  serve_scheme_request(request, *static_cast<SchemeHandler*>(handler));
}

}  // namespace

Result<std::unique_ptr<Backend>> make_gtk_backend(GtkBackendOptions options) {
  // When no display can be opened, nothing more is set up and only the error comes back.
  if (!gtk_init_check(nullptr, nullptr)) return make_error("cannot open the display");
  trace::mark("toolkit ready");
  return std::unique_ptr<Backend>(std::make_unique<GtkBackend>(std::move(options)));
}

GtkBackend::GtkBackend(GtkBackendOptions options)
    : options_(std::move(options)), ui_thread_(std::this_thread::get_id()) {}

GtkBackend::~GtkBackend() {
  {
    // A timeout left behind would run its task against a program that is gone.
    std::lock_guard lock(queue_mutex_);
    // g_source_remove also calls each timeout's destroy notify, which deletes its Timer.
    for (guint source : timers_) g_source_remove(source);
    timers_.clear();
  }
  for (auto* script : user_scripts_) webkit_user_script_unref(script);
  if (loop_) g_main_loop_unref(loop_);
  // The context stays: web views that GTK frees later still point at it.
}

void GtkBackend::register_scheme(const std::string& scheme, SchemeHandler handler) {
  schemes_.emplace_back(scheme, std::move(handler));
}

void GtkBackend::add_page_script(const std::string& script) { page_scripts_.push_back(script); }

void GtkBackend::attach(App& app) {
  app_ = &app;
  trace::mark("web context begin");
  create_context();
  trace::mark("web context end");
}

void GtkBackend::create_context() {
  // One persistent context for every window, so they share the origin's storage.
  WebKitWebsiteDataManager* data = nullptr;
  // Starts as an error, so only the chosen branch sets a folder. The order of precedence is:
  // ephemeral, then an explicit folder, then "webview" under the application's data folder.
  Result<std::filesystem::path> dir = make_error("");
  if (options_.ephemeral_webview_data) {
    data = webkit_website_data_manager_new_ephemeral();
  } else if (options_.webview_data_dir) {
    dir = *options_.webview_data_dir;
  } else if (auto app_dir = app_->app_data_dir()) {
    dir = *app_dir / "webview";
  } else {
    dir = make_error(app_dir.error());
  }
  if (data) {
    // Asked to keep nothing.
  } else if (dir) {
    // For a folder D the engine gets D/data for stored site data and D/cache for its cache.
    std::string base = (*dir / "data").string();
    std::string cache = (*dir / "cache").string();
    data = webkit_website_data_manager_new("base-data-directory", base.c_str(),
                                           "base-cache-directory", cache.c_str(), nullptr);
  } else {
    // Without any folder the program still starts, but with ephemeral storage and a line on the
    // error sink.
    app_->error_sink().write_line("[webview] no data directory, storage is not kept: " +
                                  dir.error());
    data = webkit_website_data_manager_new_ephemeral();
  }
  context_ = new_web_context(data);
  // Drops this function's reference to the data manager once the context has been made from it.
  g_object_unref(data);
  webkit_web_context_set_sandbox_enabled(context_, TRUE);
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  connect_downloads(*this, context_);

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  for (auto& [scheme, handler] : schemes_) {
    // Secure and CORS-enabled; never "local", which breaks module scripts.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    // The handler is passed by its address inside schemes_, with no destroy notify, so the entry
    // must outlive the context's use of it.
    webkit_web_context_register_uri_scheme(context_, scheme.c_str(), on_scheme_request, &handler,
                                           nullptr);
  }

  if (options_.localhost_tls_certificate) {
    // GLib sets error only when loading fails, and the failure branch frees it.
    GError* error = nullptr;
    GTlsCertificate* cert =
        g_tls_certificate_new_from_file(options_.localhost_tls_certificate->c_str(), &error);
    if (cert) {
      webkit_web_context_allow_tls_certificate_for_host(context_, cert, "localhost");
      g_object_unref(cert);
    } else {
      app_->error_sink().write_line(std::string("[webview] test certificate not loaded: ") +
                                    error->message);
      g_error_free(error);
    }
  }

  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    // The automation callbacks get the address of views_, so they always see the current list of
    // live views.
    g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), &views_);
  }

  // Scripts go only into the top frame of the program's own pages.
  const std::string allow = app_->own_scheme() + "://localhost/*";
  const char* allow_list[] = {allow.c_str(), nullptr};
  std::string bridge(bridge_script());
  // The bridge goes into the page's own world. The relay, which is the bridge with a prefix, goes
  // into the isolated world named kBridgeWorldName.
  user_scripts_.push_back(
      webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr));
  std::string relay = std::string(kBridgeRelayPrefix) + bridge;
  user_scripts_.push_back(webkit_user_script_new_for_world(
      relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorldName, allow_list, nullptr));
  // Plug-in page scripts are added after both bridge scripts and get the same top-frame,
  // own-origin restriction.
  for (const auto& script : page_scripts_)
    user_scripts_.push_back(
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr));
}

// Each window gets its own manager, all holding the same script objects. The caller owns the
// returned reference.
WebKitUserContentManager* GtkBackend::new_content_manager() {
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  for (auto* script : user_scripts_) webkit_user_content_manager_add_script(ucm, script);
  return ucm;
}

// Forgetting a view also drops its pending expected downloads, so none of them outlives the view.
void GtkBackend::track_view(WebKitWebView* view, bool alive) {
  if (alive) {
    views_.push_back(view);
  } else {
    std::erase(views_, view);
    std::erase_if(expected_downloads_, [view](const auto& e) { return e.first == view; });
  }
}

void GtkBackend::expect_download(WebKitWebView* view, std::string url) {
  expected_downloads_.emplace_back(view, std::move(url));
}

// Removes only one matching entry, so a URL expected twice lets two downloads through.
bool GtkBackend::take_expected_download(WebKitWebView* view, const std::string& url) {
  auto it = std::find_if(expected_downloads_.begin(), expected_downloads_.end(),
                         [&](const auto& e) { return e.first == view && e.second == url; });
  if (it == expected_downloads_.end()) return false;
  expected_downloads_.erase(it);
  return true;
}

// on_ready runs before the loop starts. If it requested an exit, run returns that code at once and
// never runs the loop.
int GtkBackend::run(std::function<void()> on_ready) {
  ui_thread_ = std::this_thread::get_id();
  loop_ = g_main_loop_new(nullptr, FALSE);
  on_ready();
  {
    std::lock_guard lock(queue_mutex_);
    if (exit_code_) return *exit_code_;
  }
  g_main_loop_run(loop_);
  std::lock_guard lock(queue_mutex_);
  return exit_code_.value_or(0);
}

// Only the first code counts; later calls return without effect. Called before run has made the
// loop, the code is only stored, and run returns it after on_ready.
void GtkBackend::request_exit(int code) {
  std::lock_guard lock(queue_mutex_);
  if (exit_code_) return;
  exit_code_ = code;
  if (loop_) g_main_loop_quit(loop_);  // safe from any thread
}

// At most one idle source is pending at a time. The first post schedules drain, and later posts
// only append until drain has taken the queue.
void GtkBackend::post(std::function<void()> task) {
  std::lock_guard lock(queue_mutex_);
  queue_.push_back(std::move(task));
  if (!drain_scheduled_) {
    drain_scheduled_ = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, &GtkBackend::drain, this, nullptr);
  }
}

// Swaps the queue out under the lock and runs the batch without holding it, so a task can post
// again. Such tasks schedule a fresh drain and run in a later pass, after the rest of this batch,
// which keeps the order.
gboolean GtkBackend::drain(gpointer data) {
  auto* self = static_cast<GtkBackend*>(data);
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(self->queue_mutex_);
    batch.swap(self->queue_);
    self->drain_scheduled_ = false;
  }
  for (auto& task : batch) task();
  return G_SOURCE_REMOVE;
}

// The task is moved out of the caller's function object. The delay is clamped to the guint range,
// so -5 ms becomes 0. The Timer lives until GLib's destroy notify deletes it, either after it
// fires or when the destructor removes the source.
bool GtkBackend::post_after(std::chrono::milliseconds delay, std::function<void()>& task) {
  auto* timer = new Timer{this, std::move(task)};
  const auto ms = static_cast<guint>(std::clamp<std::chrono::milliseconds::rep>(
      delay.count(), 0, std::numeric_limits<guint>::max()));
  // Held while adding, so the timeout cannot fire before it is recorded.
  std::lock_guard lock(queue_mutex_);
  timer->source = g_timeout_add_full(G_PRIORITY_DEFAULT, ms, &GtkBackend::fire, timer,
                                     [](gpointer t) { delete static_cast<Timer*>(t); });
  timers_.insert(timer->source);
  return true;
}

// Removes its own source id before running, so the destructor will not remove an already finished
// timeout. The task then runs on the UI thread.
gboolean GtkBackend::fire(gpointer data) {
  auto* timer = static_cast<Timer*>(data);
  {
    std::lock_guard lock(timer->backend->queue_mutex_);
    timer->backend->timers_.erase(timer->source);
  }
  timer->task();
  return G_SOURCE_REMOVE;
}

Result<std::unique_ptr<NativeWindow>> GtkBackend::create_window(const WindowOptions& options) {
  return make_web_window(*this, options);
}

// GDK gives logical coordinates, which are multiplied by the integer scale. A monitor whose
// geometry is 1920x1080 at scale 2 reports bounds of 3840x2160.
std::vector<Monitor> GtkBackend::monitors() const {
  std::vector<Monitor> out;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return out;
  auto physical = [](const GdkRectangle& r, int scale) {
    return Rect{{r.x * scale, r.y * scale}, {r.width * scale, r.height * scale}};
  };
  int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* m = gdk_display_get_monitor(display, i);
    int scale = gdk_monitor_get_scale_factor(m);
    GdkRectangle geometry, work;
    gdk_monitor_get_geometry(m, &geometry);
    gdk_monitor_get_workarea(m, &work);
    Monitor monitor;
    const char* model = gdk_monitor_get_model(m);
    // A monitor with no model name gets its index, as in "monitor-0".
    monitor.name = model ? model : "monitor-" + std::to_string(i);
    monitor.bounds = physical(geometry, scale);
    monitor.work_area = physical(work, scale);
    monitor.scale_factor = scale;
    monitor.primary = gdk_monitor_is_primary(m);
    out.push_back(monitor);
  }
  return out;
}

Result<std::unique_ptr<NativeTray>> GtkBackend::create_tray(const TraySpec& spec,
                                                            TrayHandlers handlers) {
  return make_status_icon_tray(spec, std::move(handlers));
}

void GtkBackend::show_notification(const std::string& title, const std::string& body) {
  // Without a session bus (a bare X server) there is nobody to show it to;
  // starting one here would leave a daemon behind.
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
  // Connects asynchronously. The heap pair carries the title and the body to the callback, which
  // frees it whether or not a bus was found.
  g_bus_get(
      G_BUS_TYPE_SESSION, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto* text = static_cast<std::pair<std::string, std::string>*>(data);
        GDBusConnection* bus = g_bus_get_finish(result, nullptr);
        if (bus) {
          // The Notify arguments are: program name, replaces-id 0 for a new notification, no icon,
          // summary, body, no actions, no hints, and expiry -1 for the server's default. The call
          // waits up to 5000 ms and its reply is ignored.
          g_dbus_connection_call(
              bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
              "org.freedesktop.Notifications", "Notify",
              g_variant_new("(susss@as@a{sv}i)", g_get_prgname() ? g_get_prgname() : "", 0u, "",
                            text->first.c_str(), text->second.c_str(),
                            g_variant_new_strv(nullptr, 0),
                            g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0), -1),
              nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr, nullptr);
          g_object_unref(bus);
        }
        delete text;
      },
      // The summary is plain text; the body is markup to the service.
      new std::pair<std::string, std::string>(title, os::notification_body_markup(body)));
}

// Rejects sizes that do not match width × height × 4 bytes; a 2x2 image needs exactly 16. Rows are
// width × 4 bytes apart, with alpha.
GdkPixbuf* pixbuf_from_image(const Image& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
    return nullptr;
  // The pixels are copied into GBytes; the pixbuf keeps its own reference, so this one is dropped
  // after use.
  GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, image.width,
                                                image.height, image.width * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

}  // namespace platform::gtk
