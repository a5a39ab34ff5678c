// Page-to-native round trips through the program's road against a bare
// WebKitGTK script-message handler doing the same work, both from one page in
// one web view (same engine, same web process, same context settings), so the
// ratio is what the program adds:
//   record  invoke("ui_patch_status"): bridge, relay, permission layer,
//           dispatcher, the command answering its small record. Floor: a
//           handler in the page's world that reads the call, looks for the
//           same two small files the command reads (pending marker, blocked
//           list) and answers the same record as JSON text.
//   upload  invoke("ui_patch_put_object", {sha256, data}) with 1 MiB of
//           base64 (a 768 KiB object), as the UI-patch upload sends it. Floor:
//           a handler that reads the call, decodes, checks the SHA-256 and
//           stores the object the same way (twin, fsync, rename).
// The page runs the batches: rounds of both sides of both cases in random
// order after a warm-up. Each round pairs the two sides of a case, measured
// moments apart; the figure is the median of the rounds' ratios, which a
// passing load spike or one lucky batch does not move.
//   bridge_round_trip <data folder> [rounds]   (needs a display)
#include <fcntl.h>
#include <gtk/gtk.h>
#include <openssl/evp.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "desktop/config/app_context.h"
#include "desktop/config/command_grants.h"
#include "desktop/src/common/services.h"
#include "desktop/src/main/dispatcher.h"
#include "desktop/src/main/states.h"
#include "desktop/src/ui_patch/signed_text.h"
#include "platform/core/app.h"
#include "platform/gtk/gtk_backend.h"

namespace {

namespace fs = std::filesystem;
using platform::Json;

constexpr const char* kBareHandler = "bareRoundTrip";
constexpr const char* kPageUrl = "zozavaza://localhost/bridge-bench.html";

// The page: the object, its digest and base64 (in 32 KiB slices, as the
// update client builds it), and the batches.
constexpr const char* kPage = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>bridge</title></head><body><script>
"use strict";
const objectBytes = new Uint8Array(768 * 1024);
for (let i = 0; i < objectBytes.length; i++) objectBytes[i] = (i * 131 + (i >> 9)) & 255;
function toBase64(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 32768)
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
  return btoa(text);
}
async function sha256Hex(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("");
}
function bare(cmd, args) {
  return window.webkit.messageHandlers.bareRoundTrip
    .postMessage(JSON.stringify({ cmd, args }))
    .then((text) => JSON.parse(text));
}
function program(cmd, args) {
  return window.__native__.invoke(cmd, args);
}
function checkRecord(r) {
  if (!r || typeof r !== "object" || r.nativeVersion !== "1.0.21" || !Array.isArray(r.blocked))
    throw new Error("unexpected record " + JSON.stringify(r));
}
function checkStored(r) {
  if (r !== true) throw new Error("object not stored: " + JSON.stringify(r));
}
async function batch(call, check, n) {
  const t0 = performance.now();
  for (let i = 0; i < n; i++) check(await call());
  return (performance.now() - t0) / n;
}
window.runBench = async function (rounds, recordBatch, uploadBatch) {
  const data = toBase64(objectBytes);
  const sha256 = await sha256Hex(objectBytes);
  const cases = {
    record: { n: recordBatch, check: checkRecord,
              program: () => program("ui_patch_status", {}), bare: () => bare("ui_patch_status", {}) },
    upload: { n: uploadBatch, check: checkStored,
              program: () => program("ui_patch_put_object", { sha256, data }),
              bare: () => bare("ui_patch_put_object", { sha256, data }) },
  };
  const times = {};
  const runs = [];
  for (const name in cases) {
    times[name] = { program: [], bare: [] };
    for (const side of ["program", "bare"]) runs.push([name, side]);
  }
  for (const [name, side] of runs) await batch(cases[name][side], cases[name].check, 2);  // warm-up
  for (let r = 0; r < rounds; r++) {
    const order = runs.slice().sort(() => Math.random() - 0.5);
    for (const [name, side] of order) {
      const c = cases[name];
      times[name][side].push(await batch(c[side], c.check, c.n));
    }
  }
  const median = (list) => {
    const s = list.slice().sort((a, b) => a - b);
    const m = s.length >> 1;
    return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
  };
  const figures = {};
  for (const name in times) {
    const t = times[name];
    figures[name] = { program: median(t.program), bare: median(t.bare),
                      ratio: median(t.program.map((p, i) => p / t.bare[i])) };
  }
  return JSON.stringify({ base64Length: data.length, rounds, figures });
};
</script></body></html>)html";

// ---- the floor: a bare handler doing what the two commands do

// A small file's text, empty when it cannot be read.
std::string read_small(const fs::path& file) {
  std::string text;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return text;
}

std::string bare_status_record(const fs::path& ui_folder) {
  // Neither file exists here, as on an install without a patch.
  Json pending = nullptr;
  if (auto marker = read_small(ui_folder / "pending"); !marker.empty())
    pending = marker.substr(0, marker.find(':'));
  Json blocked = Json::parse(read_small(ui_folder / "blocked.json"), nullptr, false);
  if (!blocked.is_array()) blocked = Json::array();
  // The same record, members in the order the program writes them.
  Json record = Json::object();
  record["nativeVersion"] = "1.0.21";
  record["activeHash"] = nullptr;
  record["pendingHash"] = pending;
  record["blocked"] = blocked;
  record["enabled"] = true;
  return record.dump();
}

bool bare_store_object(const fs::path& folder, const std::string& sha256,
                       const std::string& base64) {
  // Decode (standard base64, padding counted off), hash, compare.
  std::string bytes(base64.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                          reinterpret_cast<const unsigned char*>(base64.data()),
                          static_cast<int>(base64.size()));
  if (n < 0) return false;
  size_t pad = base64.size() >= 2 ? (base64.end()[-1] == '=') + (base64.end()[-2] == '=') : 0;
  bytes.resize(static_cast<size_t>(n) - pad);
  unsigned char digest[32];
  unsigned int digest_len = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &digest_len, EVP_sha256(), nullptr);
  char hex[65];
  for (int i = 0; i < 32; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  if (sha256 != hex) return false;
  // Store: twin, write, fsync, rename, fsync the folder.
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::string target = (folder / sha256).string();
  const std::string twin = target + ".part";
  int fd = ::open(twin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
            ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(twin.c_str(), target.c_str()) == 0;
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return ok;
}

struct Bench {
  fs::path bare_folder;  // the floor's "ui" folder
  int rounds = 60;
  platform::App* app = nullptr;
  WebKitWebView* view = nullptr;
  int exit_code = 1;
};

gboolean on_bare_call(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                      gpointer data) {
  auto* bench = static_cast<Bench*>(data);
  char* text = jsc_value_to_string(value);
  Json call = Json::parse(text, nullptr, false);
  g_free(text);
  std::string answer;
  if (call.is_object() && call.value("cmd", "") == "ui_patch_status") {
    answer = bare_status_record(bench->bare_folder);
  } else if (call.is_object() && call.value("cmd", "") == "ui_patch_put_object") {
    const Json& args = call["args"];
    answer = bare_store_object(bench->bare_folder / "objects", args.value("sha256", ""),
                               args.value("data", ""))
                 ? "true"
                 : "false";
  } else {
    webkit_script_message_reply_return_error_message(reply, "unknown call");
    return TRUE;
  }
  JSCValue* result = jsc_value_new_string(jsc_value_get_context(value), answer.c_str());
  webkit_script_message_reply_return_value(reply, result);
  g_object_unref(result);
  return TRUE;
}

void on_result(GObject* view, GAsyncResult* result, gpointer data) {
  auto* bench = static_cast<Bench*>(data);
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    std::printf("bridge: the page failed: %s\n", error ? error->message : "no answer");
    g_clear_error(&error);
    bench->app->exit(1);
    return;
  }
  char* text = jsc_value_to_string(value);
  Json out = Json::parse(text, nullptr, false);
  g_free(text);
  g_object_unref(value);
  if (!out.is_object()) {
    std::printf("bridge: unreadable result\n");
    bench->app->exit(1);
    return;
  }
  const Json& figures = out["figures"];
  const int rounds = out["rounds"].get<int>();
  auto line = [&](const char* name, const char* what) {
    const Json& f = figures[name];
    std::printf(
        "bridge %-6s program %8.3f ms, bare WebKitGTK handler %8.3f ms per call (medians)\n", name,
        f["program"].get<double>(), f["bare"].get<double>());
    std::printf("bridge: %s, program / bare = %.3f (median of %d paired rounds; aim <= 1.2)\n",
                what, f["ratio"].get<double>(), rounds);
  };
  line("record", "small record round trip (ui_patch_status)");
  line("upload", ("upload of " + std::to_string(out["base64Length"].get<long>()) +
                  " base64 characters (ui_patch_put_object)")
                     .c_str());
  std::fflush(stdout);
  bench->exit_code = 0;
  bench->app->exit(0);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  auto* bench = static_cast<Bench*>(data);
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), data);
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "rounds", "i", bench->rounds);
  webkit_web_view_call_async_javascript_function(
      view, "return await window.runBench(rounds, 100, 4);", -1, g_variant_dict_end(&args), nullptr,
      nullptr, nullptr, on_result, bench);
}

// The web view of the window the program created.
WebKitWebView* program_view() {
  GList* windows = gtk_window_list_toplevels();
  WebKitWebView* found = nullptr;
  for (GList* w = windows; w && !found; w = w->next) {
    GtkWidget* child = GTK_IS_BIN(w->data) ? gtk_bin_get_child(GTK_BIN(w->data)) : nullptr;
    if (child && WEBKIT_IS_WEB_VIEW(child)) found = WEBKIT_WEB_VIEW(child);
  }
  g_list_free(windows);
  return found;
}

platform::Result<void> open_bench_window(platform::App& app, Bench& bench) {
  platform::WindowOptions o;
  o.label = "main";  // the label the grants name
  o.url = kPageUrl;
  o.title = "bridge";
  o.inner_size = {640, 480};
  o.on_navigation = [](const std::string& url) { return url == kPageUrl; };
  auto window = app.create_window(o);
  if (!window) return platform::make_error(window.error());
  bench.view = program_view();
  if (!bench.view) return platform::make_error("no web view");
  WebKitUserContentManager* ucm = webkit_web_view_get_user_content_manager(bench.view);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kBareHandler,
                                                                         nullptr);
  std::string signal = std::string("script-message-with-reply-received::") + kBareHandler;
  g_signal_connect(ucm, signal.c_str(), G_CALLBACK(on_bare_call), &bench);
  g_signal_connect(bench.view, "load-changed", G_CALLBACK(on_load_changed), &bench);
  // The page was requested before the bare handler existed: load it again.
  webkit_web_view_reload(bench.view);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bridge_round_trip <data folder> [rounds]\n");
    return 2;
  }
  Bench bench;
  const fs::path root = argv[1];
  bench.bare_folder = root / "bare" / "ui";
  if (argc > 2) bench.rounds = std::max(1, std::atoi(argv[2]));

  auto context = movark::config::build_app_context();
  platform::gtk::GtkBackendOptions options;
  options.webview_data_dir = root / "webview";
  auto backend = platform::gtk::make_gtk_backend(options);
  if (!backend) {
    std::printf("bridge: unavailable (%s)\n", backend.error().c_str());
    return 0;
  }

  movark::common::ShellServices services;
  services.updater_pubkey = movark::ui_patch::updater_pubkey(context->config.plugins);
  platform::Builder builder(std::move(*backend));
  builder.identifier(context->config.identifier);
  builder.app_data_root(root / "program");
  builder.acl(movark::config::to_platform_acl(context->command_grants));
  builder.register_uri_scheme(movark::config::kScheme, [](const platform::SchemeRequest&,
                                                          platform::SchemeResponder& responder) {
    platform::SchemeResponse page;
    page.headers = {{"Content-Type", "text/html"}};
    std::string_view text(kPage);
    page.body.assign(text.begin(), text.end());
    responder.respond(std::move(page));
  });
  builder.manage(std::make_shared<movark::AuthState>());
  builder.manage(std::make_shared<movark::shell::AppLifecycle>());
  builder.manage(std::make_shared<movark::shell::ControlState>());
  builder.manage(std::make_shared<movark::shell::UiPatchState>());
  builder.manage(std::make_shared<movark::shell::UpdateSlot>());
  builder.setup([&bench](platform::App& app) {
    bench.app = &app;
    return open_bench_window(app, bench);
  });
  builder.invoke_handler([services](platform::App& app, platform::Invoke& call) {
    return movark::shell::dispatch_command(app, call, services);
  });
  auto app = builder.build();
  if (!app) {
    std::printf("bridge: %s\n", app.error().c_str());
    return 1;
  }
  auto code = (*app)->run();
  if (!code) {
    std::printf("bridge: %s\n", code.error().c_str());
    return 1;
  }
  return bench.exit_code;
}
