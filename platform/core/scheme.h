#pragma once
// Requests for the program's own URL scheme. The handler runs on the UI thread
// and answers through the responder before it returns.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct SchemeRequest {
  std::string method = "GET";
  std::string url;   // as the engine asked for it
  std::string path;  // the URL's path, percent-encoding kept
};

struct SchemeResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // in order
  std::vector<uint8_t> body;
};

class SchemeResponder {
 public:
  explicit SchemeResponder(std::function<void(SchemeResponse)> sink) : sink_(std::move(sink)) {}
  void respond(SchemeResponse response) {
    if (sink_) std::exchange(sink_, nullptr)(std::move(response));
  }

 private:
  std::function<void(SchemeResponse)> sink_;
};

using SchemeHandler = std::function<void(const SchemeRequest&, SchemeResponder&)>;

}  // namespace platform
