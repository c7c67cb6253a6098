/*
 * Turns a host name into numeric address texts through a blocking getaddrinfo call, in the order
 * the system gives. A helper prints each socket address of the result list, and the list is freed
 * once the texts are copied out. One resolver object without state serves all callers.
 */
#include "nuvex-engine/ftp/host_resolver.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace nuvex::engine::ftp {
namespace {

std::string numeric_text(const sockaddr* address) {
  char buffer[INET6_ADDRSTRLEN] = {};
  const void* raw = nullptr;
  if (address->sa_family == AF_INET) {
    raw = &reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
  } else if (address->sa_family == AF_INET6) {
    raw = &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
  } else {
    return {};
  }
  if (::inet_ntop(address->sa_family, raw, buffer, sizeof buffer) == nullptr) return {};
  return buffer;
}

class SystemResolver final : public HostResolver {
 public:
  std::expected<std::vector<std::string>, std::string> lookup(const std::string& host,
                                                              std::uint16_t port) const override {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo may list the same address once per type, which would give
    // duplicate texts.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    // The resolver's answer that the name has no address is an answer, not a failure.
    if (rc == EAI_NONAME || rc == EAI_NODATA) return std::vector<std::string>{};
    // For EAI_SYSTEM the real reason is in errno, so it is read before another call can overwrite
    // it.
    if (rc == EAI_SYSTEM) return std::unexpected(std::string(std::strerror(errno)));
    if (rc != 0) return std::unexpected(std::string(::gai_strerror(rc)));
    std::vector<std::string> addresses;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
      // An entry of a family other than IPv4 or IPv6 gives an empty text and is left out.
      if (auto text = numeric_text(entry->ai_addr); !text.empty()) addresses.push_back(std::move(text));
    }
    ::freeaddrinfo(found);
    return addresses;
  }
};

}  // namespace

std::shared_ptr<const HostResolver> system_resolver() {
  static const auto resolver = std::make_shared<const SystemResolver>();
  return resolver;
}

}  // namespace nuvex::engine::ftp
