/*
 * Answers the notification plug-in's three commands. Permission queries always succeed, and
 * "notify" checks that options.title is a string before it hands title and body to the app.
 */
#include "platform/plugins/notification.h"

namespace platform::plugins {

namespace {

bool handle(App& app, const std::string& command, Invoke& inv) {
  if (command == "is_permission_granted") {
    inv.responder.resolve(true);
    return true;
  }
  if (command == "request_permission") {
    inv.responder.resolve("granted");
    return true;
  }
  // Any other command gets false and no answer from this handler.
  if (command != "notify") return false;
  const Json* options = nullptr;
  if (inv.args.is_object()) {
    auto it = inv.args.find("options");
    if (it != inv.args.end() && it->is_object()) options = &*it;
  }
  auto text = [&](const char* key) -> const Json* {
    if (!options) return nullptr;
    auto it = options->find(key);
    return it == options->end() ? nullptr : &*it;
  };
  const Json* title = text("title");
  const Json* body = text("body");
  // A missing "options" object also ends here, because the lookup then finds no title.
  if (!title || !title->is_string()) {
    inv.responder.reject("invalid args `options.title` for command notify: expected a string");
    return true;
  }
  // A body that is absent or null is allowed and shown as an empty string; any other non-string
  // type is refused.
  if (body && !body->is_null() && !body->is_string()) {
    inv.responder.reject("invalid args `options.body` for command notify: expected a string");
    return true;
  }
  app.show_notification(title->get<std::string>(),
                        body && body->is_string() ? body->get<std::string>() : std::string());
  inv.responder.resolve(nullptr);
  return true;
}

}  // namespace

Plugin notification() { return Plugin{"notification", handle, {}}; }

}  // namespace platform::plugins
