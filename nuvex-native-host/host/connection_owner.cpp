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
#include <string>

namespace nuvex::native_host::host {
namespace {

struct Found {
  std::uint8_t state = 0;
  uid_t uid = 0;
};

// The kernel's answer for the one IPv4 TCP socket whose local end is 127.0.0.1:`local_port`
// and whose remote end is 127.0.0.1:`remote_port` (remote port 0: the listener on the local
// port), looked up by its addresses like an arriving packet: none when there is none, an error
// when the kernel cannot be asked.
std::expected<std::optional<Found>, std::string> look_up(std::uint16_t local_port, std::uint16_t remote_port) {
  int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return std::unexpected(std::string("socket diagnostics: ") + std::strerror(errno));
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
  std::expected<std::optional<Found>, std::string> result = std::nullopt;
  alignas(nlmsghdr) char buffer[8192];
  ssize_t n = -1;
  if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
      static_cast<ssize_t>(sizeof message)) {
    do {
      n = ::recv(fd, buffer, sizeof buffer, 0);
    } while (n < 0 && errno == EINTR);
  }
  const int error = errno;
  ::close(fd);
  if (n < 0) return std::unexpected(std::string("socket diagnostics: ") + std::strerror(error));
  auto* reply = reinterpret_cast<nlmsghdr*>(buffer);
  if (!NLMSG_OK(reply, static_cast<unsigned>(n))) return std::unexpected(std::string("socket diagnostics: a short answer"));
  if (reply->nlmsg_type == NLMSG_ERROR && reply->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr))) {
    const int code = -static_cast<const nlmsgerr*>(NLMSG_DATA(reply))->error;
    if (code == ENOENT) return std::nullopt;
    return std::unexpected(std::string("socket diagnostics: ") + std::strerror(code));
  }
  if (reply->nlmsg_type != SOCK_DIAG_BY_FAMILY || reply->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
    return std::unexpected(std::string("socket diagnostics: an answer of another kind"));
  }
  const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(reply));
  return Found{socket->idiag_state, static_cast<uid_t>(socket->idiag_uid)};
}

}  // namespace

std::expected<std::optional<uid_t>, std::string> connection_owner(std::uint16_t server_port, std::uint16_t client_port) {
  auto accepting = look_up(server_port, client_port);
  if (!accepting) return std::unexpected(accepting.error());
  if (*accepting && (*accepting)->state == TCP_ESTABLISHED) return (*accepting)->uid;
  if (*accepting && (*accepting)->state != TCP_SYN_RECV) return std::nullopt;  // closing or gone
  // Not yet made into a socket of its own (the kernel reports no user for it): its listener's.
  auto listener = look_up(server_port, 0);
  if (!listener) return std::unexpected(listener.error());
  if (*listener && (*listener)->state == TCP_LISTEN) return (*listener)->uid;
  return std::nullopt;
}

}  // namespace nuvex::native_host::host
