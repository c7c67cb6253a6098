/*
 * Formats the client's failure messages from parts that the caller has already turned into text,
 * so nothing here looks up an error or can tell whether a part is empty.
 */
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

// The hint ends the sentence, so it must read on from "certificate", as "as a trusted CA file"
// does.
std::string untrusted_certificate_text(std::string_view endpoint, std::string_view reason, std::string_view hint) {
  return fmt::format("the certificate of {} is not trusted ({}); pass the server's certificate {}", endpoint, reason,
                     hint);
}

std::string ca_file_text(std::string_view path, std::string_view reason) {
  return fmt::format("cannot read the CA file {}: {}; give a readable file of PEM certificates", path, reason);
}

std::string header_too_large_text(std::string_view endpoint, std::size_t limit_bytes) {
  // Whole KiB, rounded down: 102400 bytes give 100, and so do 103000.
  return fmt::format("the response header from {} is larger than {} KiB, the most a download accepts", endpoint,
                     limit_bytes / 1024);
}

}  // namespace nuvex::engine::http
