/*
 * Adds one command, "restart", to the process plug-in.
 */
#include "platform/plugins/process.h"

namespace platform::plugins {

Plugin process() {
  Plugin plugin;
  plugin.name = "process";
  plugin.handle = [](App& app, const std::string& command, Invoke& inv) {
    if (command != "restart") return false;
    // The page is answered before restart is called, because restart ends this process.
    inv.responder.resolve(nullptr);
    app.restart();
    return true;
  };
  return plugin;
}

}  // namespace platform::plugins
