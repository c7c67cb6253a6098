#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The texts of the HTTP client's failures that a user can act on. Each names its object (the
// host and port, the CA file) and, where there is one, the next step.
namespace nuvex::engine::http {

// "connection refused by 127.0.0.1:1"
std::string connection_refused_text(std::string_view endpoint);

// "cannot connect to 10.0.0.1:80: No route to host"
std::string cannot_connect_text(std::string_view endpoint, std::string_view reason);

// "unknown host nosuch.invalid"
std::string unknown_host_text(std::string_view host);

// "the certificate of 127.0.0.1:8443 is not trusted (self-signed certificate); pass the server's
// certificate with --ca-file", with `hint` "with --ca-file".
std::string untrusted_certificate_text(std::string_view endpoint, std::string_view reason, std::string_view hint);

// "cannot read the CA file /etc/x.pem: No such file or directory; give a readable file of PEM
// certificates"
std::string ca_file_text(std::string_view path, std::string_view reason);

// "the response header from 127.0.0.1:8080 is larger than 100 KiB, the most a download accepts"
std::string header_too_large_text(std::string_view endpoint, std::size_t limit_bytes);

}  // namespace nuvex::engine::http
