#pragma once
// A loopback HTTPS server for tests: 127.0.0.1 on an ephemeral port, TLS with
// a server certificate for "localhost" and 127.0.0.1 issued by a throw-away CA
// made at test time with the openssl tool. Answers are scripted (status,
// headers, body, delays, stalls, dropped connections) and every request is
// recorded. One connection serves one request.
//
// Clients trust `certificates().ca_file` and reach the server as
// https://localhost through libcurl's CONNECT_TO (`connect_to()`), so the
// certificate check runs as it would against the real host.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace movark::testing {

struct TestCertificates {
  std::filesystem::path dir;
  std::filesystem::path ca_file;    // PEM, the only trust anchor clients need
  std::filesystem::path cert_file;  // server certificate, CN and SAN localhost, SAN 127.0.0.1
  std::filesystem::path key_file;
  // Made once per test process in a temporary folder; aborts the test on failure.
  static const TestCertificates& shared();
};

struct HttpRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // First header of that name (case-insensitive), or empty.
  std::string header(const std::string& name) const;
  bool has_header(const std::string& name) const;
};

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // false: no Content-Length; the body ends when the connection closes.
  bool send_content_length = true;
  // Announce this length instead of the body's.
  std::optional<std::size_t> announced_length;
  // Wait before the status line.
  std::chrono::milliseconds delay{0};
  // Send only this many body bytes, then stall until the client leaves or the server stops.
  std::optional<std::size_t> stall_after;
  // Close the connection without answering.
  bool drop = false;

  static HttpResponse json(int status, std::string body);
};

class HttpsServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  HttpsServer();
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  std::uint16_t port() const { return port_; }
  const TestCertificates& certificates() const { return certs_; }
  // "<host>:<port>:127.0.0.1:<our port>" for CURLOPT_CONNECT_TO.
  std::string connect_to(const std::string& host = "localhost", int port = 443) const;

  // Queued answers are served first, in order; then the handler; then 404.
  void respond_with(HttpResponse response);
  // Runs on the connection's thread and may block (a test's gate).
  void set_handler(Handler handler);

  std::vector<HttpRequest> requests() const;
  std::size_t request_count() const;
  bool wait_for_requests(std::size_t count,
                         std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

 private:
  void accept_loop();
  void serve(int fd);
  HttpResponse next_response(const HttpRequest& request);
  bool stopping() const;

  const TestCertificates& certs_;
  void* ssl_ctx_ = nullptr;  // SSL_CTX
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::thread acceptor_;

  mutable std::mutex mutex_;  // guards everything below
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::deque<HttpResponse> queued_;
  Handler handler_;
  std::vector<HttpRequest> requests_;
  std::vector<std::thread> connections_;
};

}  // namespace movark::testing
