// The download stand-in: a page's own download (a blob: or data: address
// that the window's download handler let through) is saved into the user's
// download folder under the page's name. The name is made a plain file
// name and a taken one gets a number, so a page can neither overwrite a
// file nor write outside the folder. Every other download is cancelled
// before it has a destination: the engine's own way would pick a file
// itself and remove it when the download fails.
#include <glib/gstdio.h>

#include <cstring>

#include "platform/gtk/gtk_internal.h"
#include "platform/os/downloads.h"

namespace platform::gtk {

namespace {

// The empty file reserved for a download, removed again when it fails.
struct Reserved {
  std::string path;
};

void forget_reserved(gpointer data) { delete static_cast<Reserved*>(data); }

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* backend = static_cast<GtkBackend*>(data);
  auto folder = os::download_folder();
  auto path = folder ? os::reserve_download_file(*folder, suggested ? suggested : "")
                     : Result<std::filesystem::path>(make_error(folder.error()));
  if (!path) {
    backend->app().error_sink().write_line("[download] not saved: " + path.error());
    webkit_download_cancel(download);
    return TRUE;
  }
  g_object_set_data_full(G_OBJECT(download), "platform-reserved", new Reserved{path->string()},
                         forget_reserved);
  // The file is ours: made empty and exclusively a moment ago.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, path->c_str());
  return TRUE;
}

void on_failed(WebKitDownload* download, GError*, gpointer) {
  auto* reserved =
      static_cast<Reserved*>(g_object_get_data(G_OBJECT(download), "platform-reserved"));
  GStatBuf st;
  // Only the empty placeholder goes; a partial file the engine kept is its own to clean.
  if (reserved && g_stat(reserved->path.c_str(), &st) == 0 && st.st_size == 0)
    g_remove(reserved->path.c_str());
}

// Claims the destination of a refused download, so the engine never picks one.
gboolean on_refused_destination(WebKitDownload* download, gchar*, gpointer) {
  webkit_download_cancel(download);
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* backend = static_cast<GtkBackend*>(data);
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!uri || !view || !is_download_address(uri) || !backend->take_expected_download(view, uri)) {
    backend->app().error_sink().write_line("[download] refused: not saved by the program");
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_refused_destination), nullptr);
    webkit_download_cancel(download);
    return;
  }
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), backend);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
}

}  // namespace

bool is_download_address(const std::string& url) {
  auto starts = [&](const char* prefix) {
    return g_ascii_strncasecmp(url.c_str(), prefix, strlen(prefix)) == 0;
  };
  return starts("blob:") || starts("data:");
}

void connect_downloads(GtkBackend& backend, WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), &backend);
}

}  // namespace platform::gtk
