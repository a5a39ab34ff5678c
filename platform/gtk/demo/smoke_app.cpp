// A small program on the real backend for the whole-program smoke test: one
// window showing a page of its own scheme, a few commands, a channel and an
// event sent from the native side. A close request hides the window, as the
// desktop program does, and says so on stdout.
//   smoke_app [--automation] [--data-root DIR]
#include <cstring>
#include <iostream>

#include "platform/core/acl.h"
#include "platform/core/app.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/plugins/notification.h"

namespace {

using platform::Json;

// Served for "/" and "/index.html". app.js rewrites the status paragraph. The target="_blank" link
// goes through on_new_window, and the close button calls window.close, which reaches the
// CloseRequested handler.
const char* kPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>smoke</title><link rel="stylesheet" href="app.css">
<script src="app.js"></script></head>
<body><div id="bar" data-drag-region>bar</div>
<p id="status">loading</p><a id="out" href="https://example.invalid/blank" target="_blank">out</a>
<button id="close">close</button></body></html>
)";

// The policy allows no inline style.
const char* kStyle = R"(
#bar { height: 32px; background: #ddd; }
#close { display: block; width: 100%; height: 240px; }
)";

// Runs from its own file because the policy forbids inline script. It reports whether the injected
// bridge object is visible to the page.
const char* kScript = R"(
window.addEventListener("DOMContentLoaded", function () {
  document.getElementById("status").textContent = window.__native__ ? "bridge ready" : "no bridge";
  document.getElementById("close").addEventListener("click", function () { window.close(); });
});
)";

// Wraps a constant body with the given content type. The policy allows only same-origin resources
// and scripts, and no-store makes each load go back to the scheme handler.
platform::SchemeResponse file(const std::string& body, const std::string& type) {
  platform::SchemeResponse r;
  r.headers = {{"Content-Type", type},
               {"Content-Security-Policy", "default-src 'self'; script-src 'self'"},
               {"Cache-Control", "no-store"}};
  r.body.assign(body.begin(), body.end());
  return r;
}

// One object is shared by the navigation hooks, through the captured pointer, and the refusals
// command, through managed state, so the command reports what the hooks recorded.
struct Refusals {
  std::vector<std::string> urls;
};

}  // namespace

int main(int argc, char** argv) {
  platform::gtk::GtkBackendOptions options;
  std::optional<std::string> data_root;
  // Unknown arguments are ignored. A trailing --data-root with no value after it is ignored too.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
    if (std::strcmp(argv[i], "--data-root") == 0 && i + 1 < argc) data_root = argv[++i];
  }
  auto backend = platform::gtk::make_gtk_backend(options);
  if (!backend) {
    std::cerr << backend.error() << "\n";
    return 1;
  }
  auto refusals = std::make_shared<Refusals>();

  platform::Builder builder(std::move(backend.value()));
  builder.identifier("org.example.smoke");
  if (data_root) builder.app_data_root(*data_root);
  builder.register_uri_scheme("smoke",
                              [](const platform::SchemeRequest& req, platform::SchemeResponder& r) {
                                if (req.path == "/" || req.path == "/index.html")
                                  return r.respond(file(kPage, "text/html"));
                                if (req.path == "/app.js")
                                  return r.respond(file(kScript, "text/javascript"));
                                if (req.path == "/app.css")
                                  return r.respond(file(kStyle, "text/css"));
                                // Any other path gets a bare 404 with no headers and no body.
                                platform::SchemeResponse missing;
                                missing.status = 404;
                                r.respond(missing);
                              });
  builder.plugin(platform::plugins::notification());
  builder.manage(refusals);

  // Every listed command and plugin permission is granted only to the window labelled "main",
  // which is the one setup creates.
  platform::Acl acl;
  for (const char* c : {"ping", "count", "emit_hello", "refusals", "plugin:event|listen",
                        "plugin:event|unlisten", "plugin:event|emit", "plugin:event|emit_to",
                        "plugin:window|minimize", "plugin:window|toggle_maximize",
                        "plugin:window|internal_toggle_maximize", "plugin:window|is_maximized",
                        "plugin:window|start_dragging", "plugin:notification|is_permission_granted",
                        "plugin:notification|request_permission", "plugin:notification|notify"})
    acl.grants[c] = {"main"};
  builder.acl(acl);

  // Returns true when this function answered the command. Returning false leaves the command
  // unhandled here.
  builder.invoke_handler([](platform::App& app, platform::Invoke& inv) {
    if (inv.command == "ping") {
      inv.responder.resolve(
          Json{{"window", inv.window_label}, {"url", inv.page_url}, {"pong", inv.args}});
    } else if (inv.command == "count") {
      // Expects args like {"channel": <reference>, "n": 3}. With n = 3 the page receives 1, 2 and
      // 3 on the channel, and then the call resolves to 3. A missing n counts as 0: nothing is
      // sent and the call resolves to 0.
      auto channel = platform::Channel::parse_reference(inv.args.value("channel", Json()));
      int n = inv.args.value("n", 0);
      if (!channel) {
        inv.responder.reject("invalid args `channel` for command count");
        return true;
      }
      // Sent from a worker thread: order must hold across the hop.
      platform::Channel ch(&app, inv.window_label, *channel);
      // The responder is copied into the task, so the reply can come after this handler has
      // returned.
      app.runtime().spawn([ch, n, r = inv.responder] {
        for (int i = 1; i <= n; ++i) ch.send(i);
        r.resolve(n);
      });
    } else if (inv.command == "emit_hello") {
      // Broadcasts to every "hello" listener. A missing payload is sent as JSON null.
      app.emit("hello", inv.args.value("payload", Json()));
      inv.responder.resolve(nullptr);
    } else if (inv.command == "refusals") {
      inv.responder.resolve(app.state<Refusals>().urls);
    } else {
      return false;
    }
    return true;
  });

  builder.setup([refusals](platform::App& app) -> platform::Result<void> {
    platform::WindowOptions w;
    w.label = "main";
    w.url = "smoke://localhost/index.html";
    w.title = "smoke";
    w.inner_size = {640, 480};
    w.min_inner_size = platform::Size{320, 240};
    w.center = true;
    w.decorations = false;
    // Only the program's own origin and about:blank are allowed. Every other address is recorded
    // and blocked, so the refusals command can list it.
    w.on_navigation = [refusals](const std::string& url) {
      if (platform::is_own_origin(url, "smoke") || url == "about:blank") return true;
      refusals->urls.push_back(url);
      return false;
    };
    // Every new-window request is refused. The "new-window:" prefix tells it apart from a refused
    // navigation in the same list.
    w.on_new_window = [refusals](const std::string& url) {
      refusals->urls.push_back("new-window:" + url);
      return false;
    };
    auto window = app.create_window(std::move(w));
    if (!window) return platform::make_error(window.error());
    platform::Window& win = **window;
    // Hiding instead of closing keeps the program running, and the stdout line lets the smoke test
    // see that the request arrived.
    win.on_window_event([](platform::Window& w, const platform::WindowEvent& e) {
      if (e.kind != platform::WindowEventKind::CloseRequested || !e.close) return;
      e.close->prevent();
      w.hide();
      std::cout << "close requested" << std::endl;
    });
    (void)win.native().set_context_menu_enabled(false);
    (void)win.native().set_permission_handler([](platform::PermissionKind, const std::string& url) {
      // Requests from the program's own origin are allowed; all others get the engine's default
      // decision.
      return platform::is_own_origin(url, "smoke") ? platform::PermissionDecision::Allow
                                                   : platform::PermissionDecision::Default;
    });
    return {};
  });

  auto app = builder.build();
  if (!app) {
    std::cerr << app.error() << "\n";
    return 1;
  }
  // run yields the loop's exit code or an error. An error is printed and the process exits with 1.
  auto code = (*app)->run();
  if (!code) {
    std::cerr << code.error() << "\n";
    return 1;
  }
  return *code;
}
