#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 whose answers a function computes, with state that lives
// as long as one connection: enough for login schemes that need answers the scripted server
// cannot precompute (NTLM binds its exchange to a connection, Digest answers carry client nonces).
namespace nuvex::engine::http::test {

struct AuthServerRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::uint64_t connection = 0;  // which connection it came on, counted from 0
  std::optional<std::string> header(std::string_view name) const;
};

struct AuthServerAnswer {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// What a handler keeps for one connection (the NTLM challenge it sent there).
struct ConnectionState {
  std::optional<std::string> server_challenge;
};

class AuthServer {
 public:
  using Handler = std::function<AuthServerAnswer(const AuthServerRequest&, ConnectionState&)>;

  static std::unique_ptr<AuthServer> start(Handler handler);
  ~AuthServer();

  std::string url(std::string_view path) const;
  std::vector<AuthServerRequest> requests() const;

 private:
  explicit AuthServer(Handler handler) : handler_(std::move(handler)) {}
  void serve_connection(int fd, std::uint64_t id);

  Handler handler_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;  // "auth server lock"
  std::vector<std::thread> connections_;
  std::vector<int> open_fds_;
  std::vector<AuthServerRequest> log_;
};

}  // namespace nuvex::engine::http::test
