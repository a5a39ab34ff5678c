// One GtkWindow holding one WebKitWebView: window options, window events,
// the navigation guard, permission requests and the context menu. Requests
// about content (permissions, downloads) are judged by the frame that asks.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/gtk/gtk_internal.h"

namespace platform::gtk {

namespace {

constexpr const char* kResizeEvent = "native://resize";

// X11 has no taskbar overlay: the badge is drawn over the bottom-right corner
// of the window icon, which taskbars and window switchers show. The icon is
// drawn at least this large so that the badge stays readable.
constexpr int kBadgedIconSize = 32;

// The window icon with `badge` over its corner (new reference), or null when
// the badge cannot be made into an image.
GdkPixbuf* badged_icon(GdkPixbuf* plain, const Image& badge) {
  GdkPixbuf* mark = pixbuf_from_image(badge);
  if (!mark) return nullptr;
  int size = kBadgedIconSize;
  if (plain) size = std::max({size, gdk_pixbuf_get_width(plain), gdk_pixbuf_get_height(plain)});
  GdkPixbuf* out = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size);
  if (!out) {
    g_object_unref(mark);
    return nullptr;
  }
  gdk_pixbuf_fill(out, 0);
  auto draw = [out](GdkPixbuf* src, int x, int y, int side) {
    gdk_pixbuf_composite(src, out, x, y, side, side, x, y, double(side) / gdk_pixbuf_get_width(src),
                         double(side) / gdk_pixbuf_get_height(src), GDK_INTERP_BILINEAR, 255);
  };
  if (plain) draw(plain, 0, 0, size);
  const int side = size / 2;  // as large as a taskbar overlay over its button icon
  draw(mark, size - side, size - side, side);
  g_object_unref(mark);
  return out;
}

class WebWindow final : public NativeWindow {
 public:
  WebWindow(GtkBackend& backend, const WindowOptions& options);
  ~WebWindow() override;

  void show() override { gtk_widget_show_all(window_); }
  void hide() override { gtk_widget_hide(window_); }
  void set_focus() override { gtk_window_present(win()); }
  void minimize() override { gtk_window_iconify(win()); }
  void unminimize() override { gtk_window_deiconify(win()); }
  void toggle_maximize() override {
    if (is_maximized()) {
      gtk_window_unmaximize(win());
    } else {
      gtk_window_maximize(win());
    }
  }
  bool is_maximized() const override { return gtk_window_is_maximized(win()); }
  bool is_minimized() const override { return state() & GDK_WINDOW_STATE_ICONIFIED; }
  bool is_visible() const override { return gtk_widget_get_visible(window_); }
  bool is_focused() const override { return gtk_window_is_active(win()); }
  void close() override;
  void destroy() override;
  void start_dragging() override;
  void set_title(const std::string& title) override { gtk_window_set_title(win(), title.c_str()); }
  void set_always_on_top(bool on) override { gtk_window_set_keep_above(win(), on); }
  void set_theme(std::optional<Theme> theme) override;
  void set_overlay_icon(std::optional<Image> icon) override;
  Result<void> set_background_color(Rgba color) override;
  Result<void> set_webview_background_color(Rgba color) override;
  Result<void> set_zoom(double factor) override;
  void set_position(PhysicalPosition p) override {
    int scale = gtk_widget_get_scale_factor(window_);
    gtk_window_move(win(), p.x / scale, p.y / scale);
  }
  PhysicalPosition outer_position() const override { return frame().position; }
  PhysicalSize outer_size() const override { return frame().size; }
  void navigate(const std::string& url) override { webkit_web_view_load_uri(view_, url.c_str()); }
  void reload() override { webkit_web_view_reload(view_); }
  std::string current_url() const override {
    const char* uri = webkit_web_view_get_uri(view_);  // null before loading begins
    return uri ? uri : "";
  }
  void send_to_page(const Json& message) override {
    if (!destroyed_) gtk::send_to_page(view_, message);
  }
  Result<void> set_context_menu_enabled(bool enabled) override {
    context_menu_enabled_ = enabled;
    return {};
  }
  // WebKitGTK binds almost no browser keys of its own; nothing to turn off.
  Result<void> set_browser_accelerator_keys_enabled(bool) override { return {}; }
  Result<void> set_permission_handler(PermissionHandler handler) override {
    permission_handler_ = std::move(handler);
    return {};
  }

 private:
  GtkWindow* win() const { return GTK_WINDOW(window_); }
  GdkWindowState state() const {
    GdkWindow* gdk = gtk_widget_get_window(window_);
    return gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
  }
  Rect frame() const;
  void deliver(const WindowEvent& event) { backend_.app().deliver_window_event(label_, event); }
  void disconnect();

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroyed(GtkWidget*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_focus(GtkWidget*, GdkEventFocus* event, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                  WebKitHitTestResult*, gpointer self);
  static gboolean on_permission(WebKitWebView*, WebKitPermissionRequest*, gpointer self);
  static void on_view_close(WebKitWebView*, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                        gpointer self);

  GtkBackend& backend_;
  std::string label_;
  NavigationHandler on_navigation_;
  NewWindowHandler on_new_window_;
  DownloadHandler on_download_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool destroyed_ = false;
  bool context_menu_enabled_ = true;
  PermissionHandler permission_handler_;
  GdkPixbuf* plain_icon_ = nullptr;  // the window's own icon, shown without a badge
  GtkCssProvider* background_css_ = nullptr;
  PhysicalSize last_size_;
  PhysicalPosition last_position_;
};

WebWindow::WebWindow(GtkBackend& backend, const WindowOptions& o)
    : backend_(backend),
      label_(o.label),
      on_navigation_(o.on_navigation),
      on_new_window_(o.on_new_window),
      on_download_(o.on_download) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = win();
  gtk_window_set_title(w, o.title.c_str());
  gtk_window_set_default_size(w, static_cast<int>(o.inner_size.width),
                              static_cast<int>(o.inner_size.height));
  gtk_window_set_resizable(w, o.resizable);
  gtk_window_set_decorated(w, o.decorations);
  gtk_window_set_deletable(w, o.closable);
  gtk_window_set_skip_taskbar_hint(w, o.skip_taskbar);
  gtk_window_set_skip_pager_hint(w, o.skip_taskbar);
  gtk_window_set_keep_above(w, o.always_on_top);
  if (o.min_inner_size) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(o.min_inner_size->width);
    hints.min_height = static_cast<int>(o.min_inner_size->height);
    gtk_window_set_geometry_hints(w, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (o.icon) {
    plain_icon_ = pixbuf_from_image(*o.icon);
    if (plain_icon_) gtk_window_set_icon(w, plain_icon_);
  }
  if (o.transparent) {
    GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_));
    if (visual) gtk_widget_set_visual(window_, visual);
    gtk_widget_set_app_paintable(window_, TRUE);
  }
  if (o.theme) set_theme(o.theme);

  WebKitUserContentManager* ucm = backend.new_content_manager();
  WebKitSettings* settings = webkit_settings_new();
  // Clipboard reads go through the permission request, never granted wholesale.
  // Media streams are on; each camera request is still decided by the permission handler.
  g_object_set(settings, "javascript-can-access-clipboard", FALSE, "enable-developer-extras", FALSE,
               "enable-media-stream", TRUE, nullptr);
  view_ = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", backend.context(), "user-content-manager", ucm,
      "settings", settings, "is-controlled-by-automation", backend.options().automation, nullptr));
  connect_bridge(backend, ucm, view_, label_);
  count_frames_at_input(view_);
  g_object_unref(settings);
  g_object_unref(ucm);
  if (o.background_color || o.transparent) {
    Rgba c = o.background_color.value_or(Rgba{0, 0, 0, 0});
    (void)set_background_color(c);
    (void)set_webview_background_color(c);
  }
  if (!o.resizable) {
    // A fixed-size window takes its child's request, not its default size,
    // and a bare web view would make it at least 200 pixels tall.
    gtk_widget_set_size_request(GTK_WIDGET(view_), static_cast<int>(o.inner_size.width),
                                static_cast<int>(o.inner_size.height));
  }
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroyed), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission), this);
  g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  backend.track_view(view_, true);

  if (o.center) {
    gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  } else if (o.position) {
    set_position(*o.position);
  }
  if (o.fullscreen) gtk_window_fullscreen(w);
  if (!o.url.empty()) navigate(o.url);
  gtk_widget_show(GTK_WIDGET(view_));
  // Kept for every later map too: a window made without focus never takes
  // it by being shown, though the user can still click into it.
  gtk_window_set_focus_on_map(w, o.focused);
  if (o.visible) {
    gtk_widget_show(window_);
    if (o.focused) gtk_window_present(w);
  }
}

WebWindow::~WebWindow() {
  if (background_css_) g_object_unref(background_css_);
  if (plain_icon_) g_object_unref(plain_icon_);
  if (destroyed_) return;
  destroyed_ = true;
  disconnect();
  gtk_widget_destroy(window_);
}

void WebWindow::disconnect() {
  backend_.track_view(view_, false);
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
}

Rect WebWindow::frame() const {
  int scale = gtk_widget_get_scale_factor(window_);
  GdkRectangle r{};
  if (GdkWindow* gdk = gtk_widget_get_window(window_)) {
    gdk_window_get_frame_extents(gdk, &r);
  } else {
    gtk_window_get_position(win(), &r.x, &r.y);
    gtk_window_get_size(win(), &r.width, &r.height);
  }
  return Rect{{r.x * scale, r.y * scale}, {r.width * scale, r.height * scale}};
}

void WebWindow::close() {
  if (destroyed_) return;
  CloseRequest request;
  WindowEvent event{WindowEventKind::CloseRequested, &request};
  deliver(event);
  if (!request.prevented()) destroy();
}

void WebWindow::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  deliver(WindowEvent{WindowEventKind::Destroyed});
  disconnect();
  gtk_widget_destroy(window_);
  backend_.app().window_destroyed(label_);  // frees this object later
}

void WebWindow::set_overlay_icon(std::optional<Image> badge) {
  if (destroyed_) return;
  if (!badge) {
    gtk_window_set_icon(win(), plain_icon_);
    return;
  }
  GdkPixbuf* composed = badged_icon(plain_icon_, *badge);
  if (!composed) return;  // an image we cannot show leaves the icon as it was
  gtk_window_set_icon(win(), composed);
  g_object_unref(composed);
}

void WebWindow::start_dragging() {
  // The page's press is already over: take the pointer where it is now.
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(win(), 1, x, y, GDK_CURRENT_TIME);
}

void WebWindow::set_theme(std::optional<Theme> theme) {
  GtkSettings* settings = gtk_settings_get_default();
  const gboolean dark = theme == Theme::Dark ? TRUE : FALSE;
  gboolean current = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &current, nullptr);
  // Setting it restyles every window even when the value stays the same,
  // which holds the UI thread for a few hundred milliseconds.
  if (current != dark) g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
}

Result<void> WebWindow::set_background_color(Rgba c) {
  if (destroyed_) return make_error("window destroyed");
  if (!background_css_) {
    background_css_ = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(window_),
                                   GTK_STYLE_PROVIDER(background_css_),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  char css[96];
  std::snprintf(css, sizeof css, "window { background-color: rgba(%d, %d, %d, %.4f); }", c.r, c.g,
                c.b, c.a / 255.0);
  GError* error = nullptr;
  if (!gtk_css_provider_load_from_data(background_css_, css, -1, &error)) {
    std::string message = error ? error->message : "invalid background colour";
    g_clear_error(&error);
    return make_error(message);
  }
  return {};
}

Result<void> WebWindow::set_webview_background_color(Rgba c) {
  if (destroyed_) return make_error("window destroyed");
  GdkRGBA rgba{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
  webkit_web_view_set_background_color(view_, &rgba);
  return {};
}

Result<void> WebWindow::set_zoom(double factor) {
  if (!std::isfinite(factor) || factor <= 0) return make_error("invalid zoom factor");
  webkit_web_view_set_zoom_level(view_, factor);
  return {};
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<WebWindow*>(self)->close();
  return TRUE;  // destroyed by close() unless prevented
}

void WebWindow::on_destroyed(GtkWidget*, gpointer data) {
  // GTK destroyed the window on its own (not through destroy()).
  auto* self = static_cast<WebWindow*>(data);
  if (self->destroyed_) return;
  self->destroyed_ = true;
  self->deliver(WindowEvent{WindowEventKind::Destroyed});
  self->disconnect();
  self->backend_.app().window_destroyed(self->label_);
}

gboolean WebWindow::on_configure(GtkWidget* widget, GdkEventConfigure* ev, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  int scale = gtk_widget_get_scale_factor(widget);
  PhysicalSize size{ev->width * scale, ev->height * scale};
  PhysicalPosition position = self->frame().position;
  if (position != self->last_position_) {
    self->last_position_ = position;
    WindowEvent event{WindowEventKind::Moved};
    event.position = position;
    self->deliver(event);
  }
  if (size != self->last_size_) {
    self->last_size_ = size;
    WindowEvent event{WindowEventKind::Resized};
    event.size = size;
    self->deliver(event);
    self->backend_.app().emit_to(self->label_, kResizeEvent,
                                 Json{{"width", size.width}, {"height", size.height}});
  }
  return FALSE;
}

gboolean WebWindow::on_focus(GtkWidget*, GdkEventFocus* event, gpointer self) {
  static_cast<WebWindow*>(self)->deliver(
      WindowEvent{event->in ? WindowEventKind::Focused : WindowEventKind::Unfocused});
  return FALSE;
}

gboolean WebWindow::on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // A response the view cannot show would become a download of the
    // engine's own; the program saves only what a window let through.
    if (webkit_response_policy_decision_is_mime_type_supported(
            WEBKIT_RESPONSE_POLICY_DECISION(decision)))
      return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* self = static_cast<WebWindow*>(data);
  // No main-frame flag here: the rule holds for every frame.
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string url = uri ? uri : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_download_address(url) &&
      self->on_download_) {
    // A download link of the page's own data: saved by the download stand-in,
    // never shown in the view. Decided once the frame that follows it is known.
    g_object_ref(decision);
    find_requesting_frame(
        view, [backend = &self->backend_, view, decision, url, save = self->on_download_,
               navigate = self->on_navigation_](const std::string& frame_url) {
          bool saved = false, allow = false;
          try {
            saved = save(url, frame_url);
            allow = !saved && (!navigate || navigate(url));
          } catch (...) {
            saved = allow = false;
          }
          if (saved) {
            backend->expect_download(view, url);
            webkit_policy_decision_download(decision);
          } else if (allow) {
            webkit_policy_decision_use(decision);
          } else {
            webkit_policy_decision_ignore(decision);
          }
          g_object_unref(decision);
        });
    return TRUE;
  }
  bool allow = false;
  try {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      // The handler may hand the link elsewhere; the program never opens a
      // window from a page.
      if (self->on_new_window_) self->on_new_window_(url);
    } else {
      allow = !self->on_navigation_ || self->on_navigation_(url);
    }
  } catch (...) {
    allow = false;
  }
  if (allow) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

GtkWidget* WebWindow::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  try {
    if (self->on_new_window_) self->on_new_window_(uri ? uri : "");
  } catch (...) {
  }
  return nullptr;  // refused
}

void WebWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  if (event == WEBKIT_LOAD_STARTED) self->backend_.app().page_loading(self->label_);
}

gboolean WebWindow::on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                    WebKitHitTestResult*, gpointer self) {
  return !static_cast<WebWindow*>(self)->context_menu_enabled_;
}

gboolean WebWindow::on_permission(WebKitWebView* view, WebKitPermissionRequest* request,
                                  gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  PermissionKind kind;
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
    kind = PermissionKind::ClipboardRead;
  } else if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    kind = PermissionKind::UserMedia;
  } else {
    return FALSE;
  }
  if (!self->permission_handler_) return FALSE;
  // Decided by the frame that asks. The engine's own answer to a request
  // nobody grants is a refusal.
  auto decide = [request, kind, handler = self->permission_handler_](const std::string& frame_url) {
    PermissionDecision decision = PermissionDecision::Deny;
    try {
      decision = handler(kind, frame_url);
    } catch (...) {
      decision = PermissionDecision::Deny;
    }
    if (decision == PermissionDecision::Allow) {
      webkit_permission_request_allow(request);
    } else {
      webkit_permission_request_deny(request);
    }
  };
  if (kind == PermissionKind::ClipboardRead) {
    // The page waits for this answer and cannot be asked meanwhile.
    decide(frame_at_last_input(view));
    return TRUE;
  }
  g_object_ref(request);
  find_requesting_frame(view, [request, decide](const std::string& frame_url) {
    decide(frame_url);
    g_object_unref(request);
  });
  return TRUE;
}

void WebWindow::on_view_close(WebKitWebView*, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  // A page's own window.close() asks like any other close. Under automation
  // the same signal is how a WebDriver session closes its browsing context.
  if (self->backend_.options().automation) {
    self->destroy();
  } else {
    self->close();
  }
}

void WebWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                          gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  // Ended on the program's own request: nothing to recover.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  // Decided once the engine has told every listener; the window may be gone by then.
  self->backend_.post(
      [&app = self->backend_.app(), label = self->label_] { app.page_process_ended(label); });
}

}  // namespace

Result<std::unique_ptr<NativeWindow>> make_web_window(GtkBackend& backend,
                                                      const WindowOptions& options) {
  if (!backend.context()) return make_error("backend not attached to an app");
  return std::unique_ptr<NativeWindow>(std::make_unique<WebWindow>(backend, options));
}

}  // namespace platform::gtk
