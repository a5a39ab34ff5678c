// The floor of the start-up benchmark: the least a WebKitGTK program must do
// to show the program's main page. One window, one web view, the embedded web
// files served by a scheme handler from the same Brotli streams, nothing else
// (no bridge, no policy, no start-up work). The web context is set up as the
// program's is (web process sandbox, document-viewer cache model, a data
// folder, the same memory limits), so that the comparison is like with like.
// Calls GTK and WebKit directly; it is a yardstick, not part of the system.
// Written in C style; C++ only because the embedded tables are C++. Writes the
// same timing marks as the program when PLATFORM_TRACE_FILE names a file.
//   bare_webkit [URL]   (default zozavaza://localhost/index.html)
#include <brotli/decode.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "desktop/config/embedded_asset_store.h"
#include "platform/gtk/memory_pressure.h"

namespace {

void trace_mark(const char* what, const char* detail = "") {
  static const int fd = [] {
    const char* path = std::getenv("PLATFORM_TRACE_FILE");
    return path && *path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
  }();
  if (fd < 0) return;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[512];
  int n = std::snprintf(line, sizeof line, "%lld.%06ld %s%s\n", static_cast<long long>(now.tv_sec),
                        now.tv_nsec / 1000, what, detail);
  if (n > 0) (void)!write(fd, line, std::min<size_t>(static_cast<size_t>(n), sizeof line - 1));
}

const char* content_type(std::string_view path) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/vnd.microsoft.icon"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain"},
  };
  for (const auto& [ext, type] : kTypes)
    if (path.size() >= std::strlen(ext) && path.substr(path.size() - std::strlen(ext)) == ext)
      return type;
  return "application/octet-stream";
}

// The decoded file, or false when the path is not embedded.
bool decode(std::string_view path, std::string& out) {
  for (const auto& file : movark::config::embedded_files().files) {
    if (file.path != path) continue;
    BrotliDecoderState* s = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    size_t in_left = file.compressed.size();
    const uint8_t* in = file.compressed.data();
    BrotliDecoderResult r;
    do {
      uint8_t chunk[65536];
      size_t out_left = sizeof chunk;
      uint8_t* next = chunk;
      r = BrotliDecoderDecompressStream(s, &in_left, &in, &out_left, &next, nullptr);
      out.append(reinterpret_cast<char*>(chunk), sizeof chunk - out_left);
    } while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    BrotliDecoderDestroyInstance(s);
    return r == BROTLI_DECODER_RESULT_SUCCESS;
  }
  return false;
}

void on_request(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  std::string body;
  if (!decode(path, body) && !decode(path + ".html", body)) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  gsize size = body.size();
  GBytes* bytes = g_bytes_new_take(g_memdup2(body.data(), size), size);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_content_type(response, content_type(path));
  webkit_uri_scheme_request_finish_with_response(request, response);
  trace_mark("served ", path.c_str());
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

int main(int argc, char** argv) {
  trace_mark("main");
  gtk_init(&argc, &argv);
  trace_mark("toolkit ready");
  const char* url = argc > 1 ? argv[1] : "zozavaza://localhost/index.html";

  trace_mark("web context begin");
  gchar* base = g_build_filename(g_get_user_data_dir(), "bare-webkit", "webview", "data", nullptr);
  gchar* cache =
      g_build_filename(g_get_user_data_dir(), "bare-webkit", "webview", "cache", nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", base, "base-cache-directory", cache, nullptr);
  g_free(base);
  g_free(cache);
  WebKitWebContext* context = platform::gtk::new_web_context(data);
  g_object_unref(data);
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "zozavaza");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "zozavaza");
  webkit_web_context_register_uri_scheme(context, "zozavaza", on_request, nullptr, nullptr);
  trace_mark("web context end");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);
  gtk_widget_show_all(window);
  trace_mark("window created");
  gtk_main();
  return 0;
}
