#include "nuvex-native-host/host/connection_owner.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nuvex::native_host::host {
namespace {

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

std::uint16_t local_port(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

TEST(ConnectionOwner, TheKernelNamesTheAcceptingEndsUser) {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  auto any = loopback(0);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  const auto server_port = local_port(listener);

  int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  auto server = loopback(server_port);
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&server), sizeof server), 0);
  const auto client_port = local_port(client);
  EXPECT_EQ(connection_owner(server_port, client_port), ::getuid()) << "waiting to be accepted";
  int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(accepted, 0);
  EXPECT_EQ(connection_owner(server_port, client_port), ::getuid()) << "accepted";

  ::close(accepted);
  ::close(client);
  ::close(listener);
  EXPECT_EQ(connection_owner(server_port, client_port), std::nullopt) << "gone";
}

}  // namespace
}  // namespace nuvex::native_host::host
