#pragma once
// One HTTPS exchange through libcurl (opened at the first exchange), with
// the set-up every client of the program shares: https only, no signals, an
// optional connect and total limit, a stall limit, a byte limit on the body
// (checked against the announced length before a body byte is read, then on
// every chunk), an extra trust anchor and CONNECT_TO entries for test builds,
// and a stop test polled while the transfer runs (at least once a second,
// also while nothing moves).
//
// Blocks the calling thread for the whole exchange; call it from the blocking
// pool of the run time. Safe from any thread: every call has its own handle.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace platform::net {

struct CurlLibrary;

struct HttpRequest {
  std::string url;
  std::optional<std::string> post_body;  // none: GET
  std::vector<std::string> headers;      // "Name: value"; "Name:" removes a default one
  // Followed redirects stay on https, at most five.
  bool follow_redirects = false;
  std::chrono::milliseconds connect_timeout{0};  // 0: libcurl's default
  std::chrono::milliseconds total_timeout{0};    // 0: none
  std::chrono::seconds stall_timeout{0};         // no byte for this long ends it; 0: never
  std::uint64_t body_limit = 0;
  std::string ca_file;                  // extra trust anchor; empty: the system store only
  std::vector<std::string> connect_to;  // libcurl CONNECT_TO entries
  // Each body chunk of a 2xx answer, with the length the answer announced.
  std::function<void(std::size_t chunk, std::optional<std::uint64_t> announced)> on_chunk;
  // True ends the transfer (the program is quitting).
  std::function<bool()> stop;
};

enum class HttpFailure { None, Setup, TooLarge, Stopped, Network };

struct HttpResult {
  HttpFailure failure = HttpFailure::None;
  std::string error;  // what went wrong, for every failure
  long status = 0;
  std::string body;
  bool answered() const { return failure == HttpFailure::None; }
};

// Through the system's libcurl; when it cannot be loaded, a Setup failure
// whose error says so.
HttpResult http_request(const HttpRequest& request);
// The same through the given library or its load error.
HttpResult http_request(const HttpRequest& request, const Result<const CurlLibrary*>& curl);

}  // namespace platform::net
