#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace nuvex::engine::ftp {

// Name resolution as FTP connections use it: the engine resolves a host itself, so that it can
// bound the look-up by the connect time-out and connect to exactly one address.
class HostResolver {
 public:
  virtual ~HostResolver() = default;

  // The addresses of `host` (numeric text, "127.0.0.1" or "::1") in the resolver's order; an empty
  // list when the name has no address; the resolver's error text when it failed. May block.
  virtual std::expected<std::vector<std::string>, std::string> lookup(const std::string& host,
                                                                      std::uint16_t port) const = 0;
};

// The system's resolver (getaddrinfo, TCP addresses of the families the machine has configured).
// A name that does not exist is an answer without addresses.
std::shared_ptr<const HostResolver> system_resolver();

}  // namespace nuvex::engine::ftp
