// Which frame asks. The engine names no frame for a permission request or for
// the navigation that starts a download, so the asker is proven instead: when
// every frame of the document shares the top document's origin, whichever of
// them asked is of that origin; a frame of another origin (or an opaque one)
// anywhere in the tree leaves the asker unknown. A clipboard read holds the
// page until it is answered, so the page cannot be asked then: its frames are
// counted at the user's input that started the read, before the page sees it.
#include <cstdint>

#include "platform/bridge/bridge.h"
#include "platform/gtk/gtk_internal.h"

namespace platform::gtk {

namespace {

// Run in the bridge's isolated world of the top frame, out of the page's
// reach. A frame of another origin refuses access to its document.
constexpr const char* kEveryFrameSameOrigin = R"((function same(w) {
  for (let i = 0; i < w.frames.length; i++) {
    try {
      if (!w.frames[i].document || !same(w.frames[i])) return false;
    } catch (e) {
      return false;
    }
  }
  return true;
})(window))";

struct Count {
  WebKitWebView* view;
  std::string url;  // the top document's when asked
  std::function<void(bool, std::string)> done;
};

void on_counted(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Count> count(static_cast<Count*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  bool proven = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  if (value) g_object_unref(value);
  g_clear_error(&error);
  // A document replaced meanwhile is not the one counted.
  const char* now = webkit_web_view_get_uri(count->view);
  if (!now || count->url != now) proven = false;
  count->done(proven, count->url);
}

// Calls `done` with whether every frame shares the top document's origin,
// and that document's URL; false when the view has no document yet.
void count_frames(WebKitWebView* view, std::function<void(bool, std::string)> done) {
  const char* uri = webkit_web_view_get_uri(view);  // null before loading begins
  if (!uri) {
    done(false, {});
    return;
  }
  // The pending evaluation holds the view until it answers.
  webkit_web_view_evaluate_javascript(view, kEveryFrameSameOrigin, -1, kBridgeWorldName, nullptr,
                                      nullptr, on_counted, new Count{view, uri, std::move(done)});
}

// The count taken at the user's latest input to the view.
struct InputCount {
  std::uint64_t asked = 0;
  std::uint64_t answered = 0;
  bool proven = false;
  std::string url;
};

constexpr const char* kInputCountKey = "platform-input-frame-count";

gboolean on_input(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto* state = static_cast<InputCount*>(data);
  const std::uint64_t ticket = ++state->asked;
  WebKitWebView* view = WEBKIT_WEB_VIEW(widget);
  count_frames(view, [view, ticket](bool proven, std::string url) {
    auto* state = static_cast<InputCount*>(g_object_get_data(G_OBJECT(view), kInputCountKey));
    if (!state || ticket != state->asked) return;  // a later input counts again
    state->answered = ticket;
    state->proven = proven;
    state->url = std::move(url);
  });
  return FALSE;  // the page still gets the input
}

}  // namespace

void find_requesting_frame(WebKitWebView* view, std::function<void(std::string)> done) {
  count_frames(view, [done = std::move(done)](bool proven, std::string url) {
    done(proven ? std::move(url) : std::string());
  });
}

void count_frames_at_input(WebKitWebView* view) {
  auto* state = new InputCount;
  g_object_set_data_full(G_OBJECT(view), kInputCountKey, state,
                         [](gpointer p) { delete static_cast<InputCount*>(p); });
  // Run before the view's own handlers: the count is asked for before the
  // input reaches the page, so the page answers it first.
  for (const char* signal : {"button-press-event", "button-release-event", "key-press-event",
                             "key-release-event", "touch-event"})
    g_signal_connect(view, signal, G_CALLBACK(on_input), state);
}

std::string frame_at_last_input(WebKitWebView* view) {
  auto* state = static_cast<InputCount*>(g_object_get_data(G_OBJECT(view), kInputCountKey));
  if (!state || state->asked == 0 || state->answered != state->asked || !state->proven) return {};
  const char* now = webkit_web_view_get_uri(view);
  return now && state->url == now ? state->url : std::string();
}

}  // namespace platform::gtk
