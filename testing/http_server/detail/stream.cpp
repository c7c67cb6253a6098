/*
 * Gives a connected socket one read and write interface, with or without TLS, and owns its
 * descriptor. A null context means plain TCP. Call `handshake` before any reading or writing. The
 * first `close` or `reset` ends the stream, and the destructor closes one that is still open.
 */
#include "testing/http_server/detail/stream.hpp"

#include <openssl/err.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace nuvex::testing::http_server::detail {

Stream::Stream(int fd, SSL_CTX* ctx) : fd_(fd) {
  if (ctx != nullptr) {
    ssl_ = SSL_new(ctx);
    SSL_set_fd(ssl_, fd_);
  }
}

Stream::~Stream() { close(); }

bool Stream::handshake() {
  if (ssl_ == nullptr) return true;
  const bool ok = SSL_accept(ssl_) == 1;
  // OpenSSL's error queue belongs to the thread; leftovers would mislead a later SSL_get_error.
  ERR_clear_error();
  return ok;
}

ssize_t Stream::read(char* buffer, std::size_t size) {
  if (ssl_ != nullptr) {
    const int n = SSL_read(ssl_, buffer, static_cast<int>(size));
    if (n > 0) return n;
    const int error = SSL_get_error(ssl_, n);
    ERR_clear_error();
    // Zero means the peer ended TLS properly with a close notification; other failures give -1.
    return error == SSL_ERROR_ZERO_RETURN ? 0 : -1;
  }
  for (;;) {
    const ssize_t n = ::recv(fd_, buffer, size, 0);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

bool Stream::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    if (ssl_ != nullptr) {
      const int n = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
      if (n <= 0) {
        ERR_clear_error();
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else {
      // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that could
      // end the process.
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  return true;
}

void Stream::close() {
  // Closing twice could hit a descriptor number already reused elsewhere.
  if (closed_) return;
  closed_ = true;
  if (ssl_ != nullptr) {
    SSL_shutdown(ssl_);
    ERR_clear_error();
    SSL_free(ssl_);
    ssl_ = nullptr;
  }
  ::shutdown(fd_, SHUT_WR);
  ::close(fd_);
}

void Stream::reset() {
  if (closed_) return;
  closed_ = true;
  if (ssl_ != nullptr) {
    SSL_free(ssl_);
    ssl_ = nullptr;
  }
  // Lingering with a zero timeout makes the close drop unsent data and send a TCP reset.
  linger option{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &option, sizeof option);
  ::close(fd_);
}

}  // namespace nuvex::testing::http_server::detail
