#include "testing/launchers/ports.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "testing/launchers/child_process.hpp"

namespace nuvex::testing::launchers {
namespace {

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

}  // namespace

std::expected<std::uint16_t, std::string> free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(std::string("cannot open a socket: ") + std::strerror(errno));
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  const int error = errno;
  ::close(fd);
  if (!ok) return std::unexpected(std::string("cannot pick a free port: ") + std::strerror(error));
  return ntohs(address.sin_port);
}

std::expected<void, std::string> wait_until_listening(std::uint16_t port, ChildProcess& child,
                                                      std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(std::string("cannot open a socket: ") + std::strerror(errno));
    sockaddr_in address = loopback(port);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    if (connected) return {};
    if (!child.running()) return std::unexpected("the server ended before listening on port " + std::to_string(port));
    if (std::chrono::steady_clock::now() >= deadline) {
      return std::unexpected("nothing listened on port " + std::to_string(port) + " in time");
    }
    // The server gives no other sign of readiness than its socket.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace nuvex::testing::launchers
