// Requests for a registered scheme go to its SchemeHandler, which answers
// before it returns (both on the UI thread).
#include <strings.h>

#include "platform/core/trace.h"
#include "platform/gtk/gtk_internal.h"

namespace platform::gtk {

namespace {

// The path as the URI carries it: percent-encoding kept, no query or fragment.
std::string path_of(const std::string& uri) {
  auto scheme_end = uri.find("://");
  size_t start =
      scheme_end == std::string::npos ? uri.find(':') + 1 : uri.find('/', scheme_end + 3);
  // A host without any '/' after it has no path, so the result is "/".
  if (start == std::string::npos || start > uri.size()) return "/";
  std::string path = uri.substr(start);
  path = path.substr(0, path.find_first_of("?#"));
  return path.empty() ? "/" : path;
}

}  // namespace

void serve_scheme_request(WebKitURISchemeRequest* request, const SchemeHandler& handler) {
  SchemeRequest req;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method) req.method = method;
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  req.url = uri ? uri : "";
  req.path = path_of(req.url);

  std::optional<SchemeResponse> answer;
  // The responder only stores the answer, so the handler has to respond before it returns. If it
  // answers more than once, the last answer is the one used.
  SchemeResponder responder([&](SchemeResponse r) { answer = std::move(r); });
  try {
    handler(req, responder);
  } catch (...) {
    // An answer given before a throw is dropped, so a throwing handler always ends in the "no
    // response" error.
    answer.reset();
  }
  if (!answer) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "no response");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }

  // The body bytes are copied into GBytes, and the stream reads from that copy; the length passed
  // on is the body's size.
  GBytes* body = g_bytes_new(answer->body.data(), answer->body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer->body.size()));
  webkit_uri_scheme_response_set_status(response, answer->status, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer->headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    // The header name is compared without regard to case. Besides being listed, Content-Type is
    // also set as the response's content type.
    if (strcasecmp(name.c_str(), "Content-Type") == 0)
      webkit_uri_scheme_response_set_content_type(response, value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  if (trace::enabled()) trace::mark("served " + req.path);
  // These references are released only after the request has been finished with the response.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

}  // namespace platform::gtk
