#include "app/account/oauth_callback.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-base/url/form_urlencoded.hpp"
#include "nuvex-base/url/url.hpp"

namespace nuvex::app::account {
namespace {

constexpr std::string_view kCallbackLog = "account";
// How long one poll lasts at most, so the deadline on an injected clock and the stop are seen.
constexpr int kPollStepMs = 20;

constexpr std::string_view kNotFoundReply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
constexpr std::string_view kBadRequestReply = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";

std::string system_text(int error) { return std::strerror(error); }

// Closes the descriptor when it goes.
struct Connection {
  int fd = -1;
  explicit Connection(int descriptor) : fd(descriptor) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (fd >= 0) ::close(fd);
  }
};

enum class Readiness : std::uint8_t { ready, timed_out, stopped, failed };

// Waits until `fd` can be read (a listener: a connection waits), the deadline or the stop.
Readiness wait_readable(int fd, const CallbackWait& wait) {
  for (;;) {
    if (wait.stop.stop_requested()) return Readiness::stopped;
    if (wait.clock->now() >= wait.deadline) return Readiness::timed_out;
    pollfd entry{fd, POLLIN, 0};
    const int n = ::poll(&entry, 1, kPollStepMs);
    if (n > 0) return Readiness::ready;
    if (n < 0 && errno != EINTR) return Readiness::failed;
  }
}

CallbackFailure failure_of(Readiness readiness, std::string text = {}) {
  if (readiness == Readiness::timed_out) return {CallbackFailure::Kind::timed_out, {}};
  if (readiness == Readiness::stopped) return {CallbackFailure::Kind::stopped, {}};
  return {CallbackFailure::Kind::failed, std::move(text)};
}

// Writes the whole reply; a failed write, or one that makes no progress, ends it silently.
void write_reply(int fd, std::string_view reply) {
  while (!reply.empty()) {
    const ssize_t n = ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    reply.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Reads until the request line's CR LF has come, 8192 bytes, the end of the stream or a read
// error (which ends reading with what came so far). The request line may come in pieces.
std::expected<std::string, Readiness> read_request_head(int fd, const CallbackWait& wait) {
  std::string bytes;
  char buffer[kCallbackReadLimit];
  while (bytes.size() < kCallbackReadLimit && bytes.find("\r\n") == std::string::npos) {
    if (Readiness r = wait_readable(fd, wait); r != Readiness::ready) {
      if (r == Readiness::failed) break;
      return std::unexpected(r);
    }
    const ssize_t n = ::recv(fd, buffer, kCallbackReadLimit - bytes.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

// The second word of the request, or empty.
std::string request_target(std::string_view head) {
  const std::string text = text::to_valid_utf8(head);
  const auto words = text::split_at_white_space(text);
  return words.size() > 1 ? std::string(words[1]) : std::string();
}

}  // namespace

std::string callback_page_reply(std::string_view page_text) {
  std::string body =
      "<!doctype html><meta charset=utf-8><title>Vandu</title><body style=\"background:#0a0a0b;color:#f5f5f7;"
      "font:16px system-ui;display:grid;place-items:center;height:100vh;margin:0\"><p>";
  body += page_text;
  body += "</p>";
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

std::optional<std::string> query_param(const url::Url& url, std::string_view name) {
  const std::optional<std::string>& query = url.query();
  if (!query) return std::nullopt;
  for (auto& [key, value] : url::parse_form_urlencoded(*query)) {
    if (key == name) return std::move(value);
  }
  return std::nullopt;
}

std::expected<CallbackListener, std::error_code> CallbackListener::bind(std::uint16_t port) {
  const auto failed = [] { return std::unexpected(std::error_code(errno, std::system_category())); };
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return failed();
  CallbackListener listener(fd);
  const int on = 1;
  // Lingering connections of an earlier attempt do not hold the port; a listening socket does,
  // and so does another program's connection that was given the port as its own end.
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return failed();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return failed();
  if (::listen(fd, 8) != 0) return failed();
  return listener;
}

CallbackListener::CallbackListener(CallbackListener&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

CallbackListener& CallbackListener::operator=(CallbackListener&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

CallbackListener::~CallbackListener() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<std::string, CallbackFailure> serve_oauth_callback(const CallbackListener& listener,
                                                                 std::string_view state, const CallbackWait& wait) {
  for (;;) {
    if (Readiness r = wait_readable(listener.fd(), wait); r != Readiness::ready) {
      return std::unexpected(failure_of(r, "the sign-in listener failed"));
    }
    const int fd = ::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
      return std::unexpected(CallbackFailure{CallbackFailure::Kind::failed, system_text(errno)});
    }
    Connection connection(fd);
    auto head = read_request_head(fd, wait);
    if (!head) return std::unexpected(failure_of(head.error()));
    const std::string target = request_target(*head);
    if (!target.starts_with(kCallbackPath)) {
      write_reply(fd, kNotFoundReply);
      continue;
    }
    auto url = url::Url::parse(target, "http://127.0.0.1/");
    if (!url) return std::unexpected(CallbackFailure{CallbackFailure::Kind::failed, std::string(url::reason(url.error()))});
    if (query_param(*url, "state") != state) {
      // Not this attempt's redirect (another page or program on this computer): refused, and the
      // real one is still awaited.
      log::info(kCallbackLog, "browser sign-in: a callback without this attempt's state was refused");
      write_reply(fd, kBadRequestReply);
      continue;
    }
    if (auto code = query_param(*url, "code")) {
      write_reply(fd, callback_page_reply(kSignedInPage));
      return std::move(*code);
    }
    auto error = query_param(*url, "error_description");
    if (!error) error = query_param(*url, "error");
    write_reply(fd, callback_page_reply(kNotCompletedPage));
    return std::unexpected(CallbackFailure{CallbackFailure::Kind::failed, error.value_or("Sign-in was not completed")});
  }
}

}  // namespace nuvex::app::account
