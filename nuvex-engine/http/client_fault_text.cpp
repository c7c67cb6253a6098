#include "nuvex-engine/http/client_fault_text.hpp"

#include <fmt/format.h>

namespace nuvex::engine::http {

std::string connection_refused_text(std::string_view endpoint) {
  return fmt::format("connection refused by {}", endpoint);
}

std::string cannot_connect_text(std::string_view endpoint, std::string_view reason) {
  return fmt::format("cannot connect to {}: {}", endpoint, reason);
}

std::string unknown_host_text(std::string_view host) { return fmt::format("unknown host {}", host); }

std::string untrusted_certificate_text(std::string_view endpoint, std::string_view reason, std::string_view hint) {
  return fmt::format("the certificate of {} is not trusted ({}); pass the server's certificate {}", endpoint, reason,
                     hint);
}

std::string ca_file_text(std::string_view path, std::string_view reason) {
  return fmt::format("cannot read the CA file {}: {}; give a readable file of PEM certificates", path, reason);
}

}  // namespace nuvex::engine::http
