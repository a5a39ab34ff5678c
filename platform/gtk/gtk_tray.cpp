// The notification-area icon as a GtkStatusIcon (XEmbed tray): the menu on a
// right click only (or also on a left click when asked), left clicks (on
// release, as a click is) and double clicks reported; activating the icon from
// the keyboard counts as a left click. Without a tray host nothing shows and
// nothing fails.
#include <map>

#include "platform/gtk/gtk_internal.h"

// GtkStatusIcon and gtk_menu_popup are deprecated in GTK 3, so their warnings are silenced until
// the matching end marker at the bottom of the file.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace platform::gtk {

namespace {

// The widgets of one menu item, kept so its text, icon and sensitivity can be changed by id later.
// The menu owns them.
struct Entry {
  GtkWidget* item;
  GtkWidget* label;
  GtkWidget* image;
};

// Holds a status icon and the menu built from the spec. It reports clicks and menu activations
// through the handlers, and changes items afterwards by their id.
class StatusIconTray final : public NativeTray {
 public:
  StatusIconTray(const TraySpec& spec, TrayHandlers handlers);
  ~StatusIconTray() override;

  Result<void> set_item_text(const std::string& id, const std::string& text) override;
  Result<void> set_item_icon(const std::string& id, std::optional<Image> icon) override;
  Result<void> set_item_enabled(const std::string& id, bool enabled) override;
  Result<void> set_tooltip(const std::string& tooltip) override;
  Result<void> set_icon(const Image& icon) override;
  bool is_embedded() const override { return gtk_status_icon_is_embedded(icon_); }

 private:
  Entry* find(const std::string& id);
  void popup_menu(guint button, guint32 time);
  static gboolean on_press(GtkStatusIcon*, GdkEventButton* event, gpointer self);
  static gboolean on_release(GtkStatusIcon*, GdkEventButton* event, gpointer self);
  static void on_activate(GtkStatusIcon*, gpointer self);
  void report(TrayEventKind kind) {
    if (handlers_.on_tray_event) handlers_.on_tray_event(kind);
  }
  static void on_popup(GtkStatusIcon*, guint button, guint time, gpointer self);
  static void on_item(GtkMenuItem* item, gpointer self);

  TrayHandlers handlers_;
  bool menu_on_left_click_;
  GtkStatusIcon* icon_ = nullptr;
  GtkWidget* menu_ = nullptr;
  // Keyed by item id; separators have no entry. If an id repeats, only the last item with it can
  // be changed, but each of them activates with that id.
  std::map<std::string, Entry> items_;
};

// Shows the image only when the icon converts to a valid pixbuf. No icon, or a malformed one,
// hides it.
void set_image(GtkWidget* image, const std::optional<Image>& icon) {
  GdkPixbuf* pixbuf = icon ? pixbuf_from_image(*icon) : nullptr;
  gtk_image_set_from_pixbuf(GTK_IMAGE(image), pixbuf);
  gtk_widget_set_visible(image, pixbuf != nullptr);
  if (pixbuf) g_object_unref(pixbuf);
}

StatusIconTray::StatusIconTray(const TraySpec& spec, TrayHandlers handlers)
    : handlers_(std::move(handlers)), menu_on_left_click_(spec.menu_on_left_click) {
  GdkPixbuf* pixbuf = pixbuf_from_image(spec.icon);
  // An icon image that fails validation still gives an icon, just an empty one.
  icon_ = pixbuf ? gtk_status_icon_new_from_pixbuf(pixbuf) : gtk_status_icon_new();
  if (pixbuf) g_object_unref(pixbuf);
  if (!spec.id.empty()) gtk_status_icon_set_name(icon_, spec.id.c_str());
  gtk_status_icon_set_tooltip_text(icon_, spec.tooltip.c_str());

  menu_ = gtk_menu_new();
  // Takes ownership of the floating menu, so it lives until the destructor's unref even though it
  // is never added to a container.
  g_object_ref_sink(menu_);
  for (const auto& m : spec.menu) {
    if (m.separator) {
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_), gtk_separator_menu_item_new());
      continue;
    }
    GtkWidget* item = gtk_menu_item_new();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* image = gtk_image_new();
    GtkWidget* label = gtk_label_new(m.text.c_str());
    gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(item), box);
    // show_all comes before set_image, so set_image's choice to hide an empty image is not undone.
    gtk_widget_show_all(item);
    set_image(image, m.icon);
    gtk_widget_set_sensitive(item, m.enabled);
    // The id is stored on the widget and freed with it; on_item reads it back.
    g_object_set_data_full(G_OBJECT(item), "item-id", g_strdup(m.id.c_str()), g_free);
    g_signal_connect(item, "activate", G_CALLBACK(on_item), this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item);
    items_[m.id] = Entry{item, label, image};
  }
  gtk_widget_show(menu_);
  g_signal_connect(icon_, "button-press-event", G_CALLBACK(on_press), this);
  g_signal_connect(icon_, "button-release-event", G_CALLBACK(on_release), this);
  g_signal_connect(icon_, "activate", G_CALLBACK(on_activate), this);
  g_signal_connect(icon_, "popup-menu", G_CALLBACK(on_popup), this);
  gtk_status_icon_set_visible(icon_, TRUE);
}

StatusIconTray::~StatusIconTray() {
  // Handlers are disconnected first, so no signal can reach this object while it is being torn
  // down.
  g_signal_handlers_disconnect_by_data(icon_, this);
  gtk_status_icon_set_visible(icon_, FALSE);
  g_object_unref(icon_);
  gtk_widget_destroy(menu_);
  g_object_unref(menu_);
}

Entry* StatusIconTray::find(const std::string& id) {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : &it->second;
}

void StatusIconTray::popup_menu(guint button, guint32 time) {
  // Positions the menu next to the status icon, using the button and time of the event that opened
  // it.
  gtk_menu_popup(GTK_MENU(menu_), nullptr, nullptr, gtk_status_icon_position_menu, icon_, button,
                 time);
}

gboolean StatusIconTray::on_press(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<StatusIconTray*>(data);
  if (event->button != 1) return FALSE;  // the right button raises popup-menu
  // GDK sends press, release, press, double-press, release for a double click. That reports a
  // LeftClick, then a DoubleClick, then another LeftClick.
  if (event->type == GDK_2BUTTON_PRESS) {
    self->report(TrayEventKind::DoubleClick);
  } else if (event->type == GDK_BUTTON_PRESS && self->menu_on_left_click_) {
    self->popup_menu(event->button, event->time);
  }
  return TRUE;  // keeps GTK from raising activate: the release reports the click
}

gboolean StatusIconTray::on_release(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
  // Other buttons go on to GTK's default handling; the right button opens the menu through
  // popup-menu.
  if (event->button != 1) return FALSE;
  static_cast<StatusIconTray*>(data)->report(TrayEventKind::LeftClick);
  return TRUE;
}

// Reached from keyboard activation, because on_press stops GTK from activating on a left press.
void StatusIconTray::on_activate(GtkStatusIcon*, gpointer data) {
  static_cast<StatusIconTray*>(data)->report(TrayEventKind::LeftClick);
}

void StatusIconTray::on_popup(GtkStatusIcon*, guint button, guint time, gpointer self) {
  static_cast<StatusIconTray*>(self)->popup_menu(button, time);
}

void StatusIconTray::on_item(GtkMenuItem* item, gpointer data) {
  auto* self = static_cast<StatusIconTray*>(data);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "item-id"));
  if (id && self->handlers_.on_menu_item) self->handlers_.on_menu_item(id);
}

// An unknown id gives an error and changes nothing. The same holds for the icon and enabled
// setters.
Result<void> StatusIconTray::set_item_text(const std::string& id, const std::string& text) {
  Entry* e = find(id);
  if (!e) return make_error("no menu item " + id);
  gtk_label_set_text(GTK_LABEL(e->label), text.c_str());
  return {};
}

Result<void> StatusIconTray::set_item_icon(const std::string& id, std::optional<Image> icon) {
  Entry* e = find(id);
  if (!e) return make_error("no menu item " + id);
  set_image(e->image, icon);
  return {};
}

Result<void> StatusIconTray::set_item_enabled(const std::string& id, bool enabled) {
  Entry* e = find(id);
  if (!e) return make_error("no menu item " + id);
  gtk_widget_set_sensitive(e->item, enabled);
  return {};
}

Result<void> StatusIconTray::set_tooltip(const std::string& tooltip) {
  gtk_status_icon_set_tooltip_text(icon_, tooltip.c_str());
  return {};
}

// Unlike the constructor, an invalid image is an error here, and the current icon stays.
Result<void> StatusIconTray::set_icon(const Image& icon) {
  GdkPixbuf* pixbuf = pixbuf_from_image(icon);
  if (!pixbuf) return make_error("invalid tray icon image");
  gtk_status_icon_set_from_pixbuf(icon_, pixbuf);
  g_object_unref(pixbuf);
  return {};
}

}  // namespace

Result<std::unique_ptr<NativeTray>> make_status_icon_tray(const TraySpec& spec,
                                                          TrayHandlers handlers) {
  return std::unique_ptr<NativeTray>(std::make_unique<StatusIconTray>(spec, std::move(handlers)));
}

}  // namespace platform::gtk

G_GNUC_END_IGNORE_DEPRECATIONS
