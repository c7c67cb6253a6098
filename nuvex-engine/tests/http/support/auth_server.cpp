/*
 * Answers HTTP/1.1 requests on loopback with one accepting thread and one thread per connection,
 * so that a handler can keep state for as long as a connection lasts. start() opens the listener
 * and launches the accept loop, which hands each socket to serve_connection(); that parses a
 * request, logs it, asks the handler and loops for the next one. The mutex guards the log, the
 * descriptor list and the thread list, while the handler runs outside it and may run on several
 * connections at once. The destructor shuts sockets down to wake blocked threads and joins them
 * before it closes the connection descriptors.
 */
#include "nuvex-engine/tests/http/support/auth_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace nuvex::engine::http::test {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

// A send may take only part of the data, so the loop drops the accepted bytes and goes on with the
// rest. MSG_NOSIGNAL turns a client that hung up into an error return; without it SIGPIPE could
// end the whole test process.
bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<std::string> AuthServerRequest::header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    if (same_name(n, name)) return v;
  }
  return std::nullopt;
}

std::unique_ptr<AuthServer> AuthServer::start(Handler handler) {
  std::unique_ptr<AuthServer> server(new AuthServer(std::move(handler)));
  server->listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (server->listener_ < 0) return nullptr;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname below reads back the one chosen, for
  // url().
  address.sin_port = 0;
  if (::bind(server->listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return nullptr;
  if (::listen(server->listener_, 16) != 0) return nullptr;
  socklen_t length = sizeof address;
  ::getsockname(server->listener_, reinterpret_cast<sockaddr*>(&address), &length);
  server->port_ = ntohs(address.sin_port);
  // The thread keeps the plain address, which stays the same when the unique_ptr moves to the
  // caller; the destructor joins the thread before the members go.
  AuthServer* self = server.get();
  server->acceptor_ = std::thread([self] {
    std::uint64_t next_id = 0;
    while (!self->stopping_.load()) {
      const int fd = ::accept(self->listener_, nullptr, nullptr);
      if (fd < 0) return;
      std::lock_guard lock(self->mutex_);
      // Stopping may have begun while accept was returning. This socket is not in open_fds_ yet,
      // so nobody else would close it.
      if (self->stopping_.load()) {
        ::close(fd);
        return;
      }
      // The descriptor stays listed until the destructor closes it, even after its thread has
      // returned, so its number cannot be reused for something else in the meantime.
      self->open_fds_.push_back(fd);
      const std::uint64_t id = next_id++;
      self->connections_.emplace_back([self, fd, id] { self->serve_connection(fd, id); });
    }
  });
  return server;
}

AuthServer::~AuthServer() {
  stopping_.store(true);
  ::shutdown(listener_, SHUT_RDWR);
  ::close(listener_);
  // Once the acceptor is joined, no connection can be added and both lists are final.
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    for (const int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
    // The threads are moved out and joined without the lock: a connection thread takes the same
    // mutex to log its request, and joining it under the lock could deadlock.
    threads = std::move(connections_);
  }
  for (auto& t : threads) t.join();
  for (const int fd : open_fds_) ::close(fd);
}

std::string AuthServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<AuthServerRequest> AuthServer::requests() const {
  std::lock_guard lock(mutex_);
  return log_;
}

void AuthServer::serve_connection(int fd, std::uint64_t id) {
  ConnectionState state;
  std::string pending;
  char buffer[4096];
  while (true) {
    std::size_t head_end;
    // The blank line may arrive split over two reads, so the search covers all pending bytes again
    // after each one. Bytes past it belong to the body or to the next request and stay in pending.
    while ((head_end = pending.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      pending.append(buffer, static_cast<std::size_t>(n));
    }
    AuthServerRequest request;
    request.connection = id;
    const std::string head = pending.substr(0, head_end);
    pending.erase(0, head_end + 4);
    std::size_t line_start = 0;
    bool first = true;
    // The head was cut before its last CRLF, so the final line ends at head.size(). With a head of
    // 23 bytes that line ends at 23, line_start becomes 25 and the loop stops.
    while (line_start <= head.size()) {
      std::size_t line_end = head.find("\r\n", line_start);
      if (line_end == std::string::npos) line_end = head.size();
      const std::string line = head.substr(line_start, line_end - line_start);
      line_start = line_end + 2;
      if (first) {
        first = false;
        const auto sp1 = line.find(' ');
        // In "GET /f HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from
        // 4, "/f".
        const auto sp2 = line.find(' ', sp1 + 1);
        request.method = line.substr(0, sp1);
        request.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
        continue;
      }
      const auto colon = line.find(':');
      if (colon != std::string::npos) request.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
    }
    // Request bodies are read and ignored.
    std::size_t body_length = 0;
    if (const auto length = request.header("content-length")) body_length = std::stoul(*length);
    // Part of the body may have come along with the head, so only the remainder is read. Erasing
    // exactly body_length bytes leaves pending at the start of the next request.
    while (pending.size() < body_length) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      pending.append(buffer, static_cast<std::size_t>(n));
    }
    pending.erase(0, body_length);
    {
      std::lock_guard lock(mutex_);
      // Logged before the handler runs, so a client that has its answer can rely on requests()
      // holding the request.
      log_.push_back(request);
    }
    const AuthServerAnswer answer = handler_(request, state);
    std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " Answer\r\n";
    for (const auto& [n, v] : answer.headers) out += n + ": " + v + "\r\n";
    // The length tells the client where the body ends, since the connection stays open for another
    // request.
    out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n\r\n" + answer.body;
    if (!send_all(fd, out)) return;
  }
}

}  // namespace nuvex::engine::http::test
