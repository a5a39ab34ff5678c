// Page calls in, messages out. The handler lives in the isolated world of the
// bridge's relay, so only scripts the program injected can reach it; the
// caller's origin is read from the engine (main frame), never from the message.
#include "platform/bridge/bridge.h"
#include "platform/gtk/gtk_internal.h"

namespace platform::gtk {

namespace {

struct BridgeTarget {
  GtkBackend* backend;
  WebKitWebView* view;  // not owned: the content manager dies with the view
  std::string label;
};

// Holds the engine's reply object, and the script context the call came in
// with, until the one answer; both freed on the UI thread. The answer is
// built in that context: a context of our own would be a second script
// engine beside the engine's, and values or strings crossing between the two
// can break the engine's string tables. Our reference keeps the context
// alive when the engine drops its own (it does after a spell unused), so a
// late answer still has it.
struct PendingReply {
  PendingReply(GtkBackend* b, WebKitScriptMessageReply* r, JSCContext* c)
      : backend(b),
        reply(webkit_script_message_reply_ref(r)),
        context(static_cast<JSCContext*>(g_object_ref(c))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  GtkBackend* backend;
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  ~PendingReply() {
    auto release = [r = reply, c = context] {
      webkit_script_message_reply_unref(r);
      g_object_unref(c);
    };
    if (backend->is_ui_thread()) {
      release();
    } else {
      backend->post(release);
    }
  }
};

std::string ascii_json(const Json& value) {
  return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

void reply_error(WebKitScriptMessageReply* reply, const std::string& text) {
  webkit_script_message_reply_return_error_message(reply, text.c_str());
}

gboolean on_call(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                 gpointer data) {
  auto* target = static_cast<BridgeTarget*>(data);
  Json call;
  if (jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    call = Json::parse(text, nullptr, false);
    g_free(text);
  }
  Json* cmd = nullptr;
  Json* args = nullptr;
  if (call.is_object()) {
    auto c = call.find("cmd");
    auto a = call.find("args");
    if (c != call.end() && c->is_string()) cmd = &*c;
    if (a != call.end() && a->is_object()) args = &*a;
  }
  if (!cmd || !args) {
    reply_error(reply, "invalid call: expected {cmd, args}");
    return TRUE;
  }

  auto pending =
      std::make_shared<PendingReply>(target->backend, reply, jsc_value_get_context(value));
  Invoke inv;
  inv.command = std::move(cmd->get_ref<std::string&>());
  inv.args = std::move(*args);
  inv.window_label = target->label;
  const char* uri = webkit_web_view_get_uri(target->view);  // null before loading begins
  inv.page_url = uri ? uri : "";
  App& app = target->backend->app();
  inv.responder = Responder(app, inv.command, [pending](bool ok, const Json& answer) {
    if (ok) {
      // The answer crosses as its JSON text, parsed by the relay: the
      // engine's own value conversion would reorder a record's members.
      std::string json = ascii_json(answer);
      JSCValue* result = jsc_value_new_string(pending->context, json.c_str());
      webkit_script_message_reply_return_value(pending->reply, result);
      g_object_unref(result);
    } else {
      reply_error(pending->reply,
                  answer.is_string() ? answer.get<std::string>() : ascii_json(answer));
    }
  });
  app.handle_invoke(std::move(inv));
  return TRUE;
}

}  // namespace

void connect_bridge(GtkBackend& backend, WebKitUserContentManager* ucm, WebKitWebView* view,
                    const std::string& window_label) {
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kBridgeHandlerName,
                                                                         kBridgeWorldName);
  auto* target = new BridgeTarget{&backend, view, window_label};
  std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandlerName;
  g_signal_connect_data(
      ucm, signal.c_str(), G_CALLBACK(on_call), target,
      [](gpointer data, GClosure*) { delete static_cast<BridgeTarget*>(data); }, GConnectFlags(0));
}

void send_to_page(WebKitWebView* view, const Json& message) {
  // The message travels as a JSON string literal; the relay exists only in
  // the program's own pages.
  std::string script = "typeof __nativeRelayDeliver === 'function' && __nativeRelayDeliver(" +
                       ascii_json(Json(ascii_json(message))) + ")";
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, kBridgeWorldName, nullptr, nullptr,
                                      nullptr, nullptr);
}

}  // namespace platform::gtk
