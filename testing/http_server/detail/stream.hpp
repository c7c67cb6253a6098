#pragma once

#include <openssl/ssl.h>

#include <cstddef>
#include <string_view>
#include <sys/types.h>

namespace nuvex::testing::http_server::detail {

// One accepted connection, plain or TLS. Owns the socket.
class Stream {
 public:
  // `ctx` null for plain TCP; with a context the TLS handshake runs in `handshake()`.
  Stream(int fd, SSL_CTX* ctx);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  bool handshake();
  // Bytes read, 0 at end of stream, negative on error.
  ssize_t read(char* buffer, std::size_t size);
  bool write_all(std::string_view bytes);
  // Ends the connection politely (TLS close_notify, then FIN).
  void close();
  // Ends the connection with a TCP reset.
  void reset();
  int fd() const { return fd_; }

 private:
  int fd_;
  SSL* ssl_ = nullptr;
  bool closed_ = false;
};

}  // namespace nuvex::testing::http_server::detail
