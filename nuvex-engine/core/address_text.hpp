#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/records/engine_error.hpp"

// How error texts name a download's address: with its secrets redacted (user name, password,
// query and fragment dropped) and quoted, after the reason, as `vandu-records url` prints a
// refused address: `relative URL without a base: "not a url"`.
namespace nuvex::engine::core {

// The address as error texts show it: redacted and quoted.
std::string shown_address(std::string_view address);

// `<reason>: <shown address>`.
std::string address_fault(std::string_view reason, std::string_view address);

// The address parsed by the URL parser; InvalidUrl with the parser's own reason and the address
// when it does not parse.
std::expected<url::Url, records::EngineError> parse_address(std::string_view address);

// The error naming the address it came from: a server's status (`Http`) that names no address
// takes `address` (redacted); every other error comes back unchanged.
records::EngineError naming_address(records::EngineError error, std::string_view address);

// The failure for an address whose scheme no source handles: InvalidUrl "unsupported scheme
// <scheme>: <address>".
records::EngineError unsupported_scheme(const url::Url& address);

// The failure for an FTP(S) address while the engine has no FTP source: Unsupported "FTP
// downloads are not available yet: <address>" (not an internal fault: the source is simply not
// built).
records::EngineError ftp_not_available(const url::Url& address);

}  // namespace nuvex::engine::core
