#include "nuvex-native-host/host/connection_owner.hpp"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nuvex::native_host::host {
namespace {

struct Found {
  std::uint8_t state = 0;
  uid_t uid = 0;
};

// The kernel's answer for the one IPv4 TCP socket whose local end is 127.0.0.1:`local_port`
// and whose remote end is 127.0.0.1:`remote_port` (remote port 0: the listener on the local
// port), looked up by its addresses like an arriving packet; none when there is none.
std::optional<Found> look_up(std::uint16_t local_port, std::uint16_t remote_port) {
  int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return std::nullopt;
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;
  message.request.sdiag_family = AF_INET;
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = ~0U;
  message.request.id.idiag_sport = htons(local_port);
  message.request.id.idiag_dport = htons(remote_port);
  message.request.id.idiag_src[0] = htonl(INADDR_LOOPBACK);
  message.request.id.idiag_dst[0] = remote_port != 0 ? htonl(INADDR_LOOPBACK) : 0;
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  std::optional<Found> found;
  if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
      static_cast<ssize_t>(sizeof message)) {
    alignas(nlmsghdr) char buffer[8192];
    ssize_t n;
    do {
      n = ::recv(fd, buffer, sizeof buffer, 0);
    } while (n < 0 && errno == EINTR);
    auto* reply = reinterpret_cast<nlmsghdr*>(buffer);
    if (n > 0 && NLMSG_OK(reply, static_cast<unsigned>(n)) && reply->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
        reply->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
      const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(reply));
      found = Found{socket->idiag_state, static_cast<uid_t>(socket->idiag_uid)};
    }
  }
  ::close(fd);
  return found;
}

}  // namespace

std::optional<uid_t> connection_owner(std::uint16_t server_port, std::uint16_t client_port) {
  auto accepting = look_up(server_port, client_port);
  if (accepting && accepting->state == TCP_ESTABLISHED) return accepting->uid;
  if (accepting && accepting->state != TCP_SYN_RECV) return std::nullopt;  // closing or gone
  // Not yet made into a socket of its own (the kernel reports no user for it): its listener's.
  auto listener = look_up(server_port, 0);
  if (listener && listener->state == TCP_LISTEN) return listener->uid;
  return std::nullopt;
}

}  // namespace nuvex::native_host::host
