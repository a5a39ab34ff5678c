/*
 * Answers a scheme request from the page store. The root maps to /index.html. A missing file gets
 * a 404 with an empty body. Every HTML file also carries the store's content-security policy for
 * its path.
 */
#include "setup/src/main/page_server.h"

#include <string_view>

namespace movark::setup {

namespace {

const char* content_type(std::string_view path) {
  auto ends = [&](std::string_view suffix) {
    return path.size() >= suffix.size() && path.substr(path.size() - suffix.size()) == suffix;
  };
  if (ends(".html")) return "text/html; charset=utf-8";
  if (ends(".js")) return "text/javascript; charset=utf-8";
  if (ends(".css")) return "text/css; charset=utf-8";
  if (ends(".png")) return "image/png";
  // Any other extension, or none, is served as raw bytes.
  return "application/octet-stream";
}

}  // namespace

void serve_page_file(const PageStore& store, const platform::SchemeRequest& request,
                     platform::SchemeResponder& responder) {
  std::string path = request.path.empty() || request.path == "/" ? "/index.html" : request.path;
  platform::SchemeResponse response;
  auto bytes = store.get(path);
  if (!bytes) {
    response.status = 404;
    response.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    responder.respond(std::move(response));
    return;
  }
  response.headers = {{"Content-Type", content_type(path)}};
  // This .html test matches content_type's, so every file served as HTML carries a policy.
  if (path.size() >= 5 && path.substr(path.size() - 5) == ".html")
    response.headers.emplace_back("Content-Security-Policy", store.page_policy(path));
  response.body = std::move(*bytes);
  responder.respond(std::move(response));
}

}  // namespace movark::setup
