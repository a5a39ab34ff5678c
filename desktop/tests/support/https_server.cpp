#include "desktop/tests/support/https_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "desktop/tests/support/join_text.h"

namespace movark::testing {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 307:
      return "Temporary Redirect";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

void run_or_throw(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

struct CertDir {
  TestCertificates certs;
  ~CertDir() {
    std::error_code ec;
    if (!certs.dir.empty()) fs::remove_all(certs.dir, ec);
  }
};

CertDir make_certificates() {
  std::string templ = (fs::temp_directory_path() / "movark-test-ca-XXXXXX").string();
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  CertDir out;
  TestCertificates& c = out.certs;
  c.dir = templ;
  c.ca_file = c.dir / "ca.pem";
  c.cert_file = c.dir / "server.pem";
  c.key_file = c.dir / "server.key";
  const std::string d = join_text({"'", c.dir.string(), "'"});
  // EC keys keep this fast; the certificates live for this process only.
  run_or_throw(
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
      " -subj '/CN=Movark Test CA' -keyout " +
      d + "/ca.key -out " + d +
      "/ca.pem"
      " -addext basicConstraints=critical,CA:TRUE"
      " -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null");
  run_or_throw(
      "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
      " -subj /CN=localhost -keyout " +
      d + "/server.key -out " + d + "/server.csr 2>/dev/null");
  run_or_throw(
      "printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n"
      "extendedKeyUsage=serverAuth\\n' > " +
      d + "/server.ext");
  run_or_throw("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
               "/ca.key -CAcreateserial -days 2 -extfile " + d + "/server.ext -out " + d +
               "/server.pem 2>/dev/null");
  return out;
}

bool ssl_write_all(SSL* ssl, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    int n = SSL_write(ssl, data.data() + sent, static_cast<int>(data.size() - sent));
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

const TestCertificates& TestCertificates::shared() {
  static CertDir made = make_certificates();
  return made.certs;
}

std::string HttpRequest::header(const std::string& name) const {
  const std::string want = lower(name);
  for (const auto& [k, v] : headers)
    if (lower(k) == want) return v;
  return {};
}

bool HttpRequest::has_header(const std::string& name) const {
  const std::string want = lower(name);
  for (const auto& [k, v] : headers)
    if (lower(k) == want) return true;
  return false;
}

HttpResponse HttpResponse::json(int status, std::string body) {
  HttpResponse r;
  r.status = status;
  r.headers = {{"Content-Type", "application/json"}};
  r.body = std::move(body);
  return r;
}

HttpsServer::HttpsServer() : certs_(TestCertificates::shared()) {
  ::signal(SIGPIPE, SIG_IGN);  // a client that left must not end the test process
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, certs_.cert_file.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, certs_.key_file.c_str(), SSL_FILETYPE_PEM) != 1)
    throw std::runtime_error("test server: TLS set-up failed");
  ssl_ctx_ = ctx;
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 64) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("test server: cannot listen");
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

HttpsServer::~HttpsServer() {
  {
    std::lock_guard<std::mutex> lk(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  ::shutdown(listen_fd_, SHUT_RDWR);
  if (acceptor_.joinable()) acceptor_.join();
  ::close(listen_fd_);
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lk(mutex_);
    threads.swap(connections_);
  }
  for (auto& t : threads) t.join();
  SSL_CTX_free(static_cast<SSL_CTX*>(ssl_ctx_));
}

std::string HttpsServer::connect_to(const std::string& host, int port) const {
  return host + ":" + std::to_string(port) + ":127.0.0.1:" + std::to_string(port_);
}

void HttpsServer::respond_with(HttpResponse response) {
  std::lock_guard<std::mutex> lk(mutex_);
  queued_.push_back(std::move(response));
}

void HttpsServer::set_handler(Handler handler) {
  std::lock_guard<std::mutex> lk(mutex_);
  handler_ = std::move(handler);
}

std::vector<HttpRequest> HttpsServer::requests() const {
  std::lock_guard<std::mutex> lk(mutex_);
  return requests_;
}

std::size_t HttpsServer::request_count() const {
  std::lock_guard<std::mutex> lk(mutex_);
  return requests_.size();
}

bool HttpsServer::wait_for_requests(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lk(mutex_);
  return changed_.wait_for(lk, limit, [&] { return requests_.size() >= count; });
}

bool HttpsServer::stopping() const {
  std::lock_guard<std::mutex> lk(mutex_);
  return stopping_;
}

void HttpsServer::accept_loop() {
  for (;;) {
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;  // shut down
    }
    std::lock_guard<std::mutex> lk(mutex_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    connections_.emplace_back([this, fd] { serve(fd); });
  }
}

HttpResponse HttpsServer::next_response(const HttpRequest& request) {
  Handler handler;
  {
    std::lock_guard<std::mutex> lk(mutex_);
    if (!queued_.empty()) {
      HttpResponse r = std::move(queued_.front());
      queued_.pop_front();
      return r;
    }
    handler = handler_;
  }
  if (handler) return handler(request);
  return HttpResponse::json(404, "{}");
}

void HttpsServer::serve(int fd) {
  timeval tv{5, 0};  // a silent client must not hold the test up
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ssl_ctx_));
  SSL_set_fd(ssl, fd);
  auto finish = [&] {
    SSL_shutdown(ssl);
    SSL_free(ssl);
    ::close(fd);
  };
  if (SSL_accept(ssl) != 1) return finish();

  std::string data;
  char buf[16384];
  std::size_t header_end;
  while ((header_end = data.find("\r\n\r\n")) == std::string::npos) {
    int n = SSL_read(ssl, buf, sizeof buf);
    if (n <= 0) return finish();
    data.append(buf, static_cast<std::size_t>(n));
  }
  HttpRequest req;
  {
    std::size_t line_end = data.find("\r\n");
    std::string line = data.substr(0, line_end);
    std::size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
    req.method = line.substr(0, sp1);
    req.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    std::size_t pos = line_end + 2;
    while (pos < header_end) {
      std::size_t e = data.find("\r\n", pos);
      std::string h = data.substr(pos, e - pos);
      std::size_t colon = h.find(':');
      std::string value = colon == std::string::npos ? "" : h.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      req.headers.emplace_back(h.substr(0, colon), value);
      pos = e + 2;
    }
  }
  std::size_t want = 0;
  if (req.has_header("Content-Length")) want = std::stoul(req.header("Content-Length"));
  req.body = data.substr(header_end + 4);
  while (req.body.size() < want) {
    int n = SSL_read(ssl, buf, sizeof buf);
    if (n <= 0) return finish();
    req.body.append(buf, static_cast<std::size_t>(n));
  }
  {
    std::lock_guard<std::mutex> lk(mutex_);
    requests_.push_back(req);
  }
  changed_.notify_all();

  HttpResponse resp = next_response(req);
  if (resp.drop) return finish();
  if (resp.delay.count() > 0) {
    std::unique_lock<std::mutex> lk(mutex_);
    changed_.wait_for(lk, resp.delay, [&] { return stopping_; });
  }
  std::string head =
      "HTTP/1.1 " + std::to_string(resp.status) + " " + reason_phrase(resp.status) + "\r\n";
  for (const auto& [k, v] : resp.headers) head += k + ": " + v + "\r\n";
  if (resp.send_content_length)
    head += "Content-Length: " + std::to_string(resp.announced_length.value_or(resp.body.size())) +
            "\r\n";
  head += "Connection: close\r\n\r\n";
  std::string body = resp.body;
  if (resp.stall_after && *resp.stall_after < body.size()) body.resize(*resp.stall_after);
  if (!ssl_write_all(ssl, head) || !ssl_write_all(ssl, body)) return finish();
  if (resp.stall_after) {
    // Hold the connection open until the client gives up or the server stops.
    while (!stopping()) {
      pollfd p{fd, POLLIN | POLLRDHUP, 0};
      int r = ::poll(&p, 1, 50);
      if (r > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) break;
      if (r > 0 && (p.revents & POLLIN)) {
        if (SSL_read(ssl, buf, sizeof buf) <= 0) break;
      }
    }
  }
  finish();
}

}  // namespace movark::testing
