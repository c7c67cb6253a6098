/*
 * Turns address texts into parsed URLs or into errors, with address_fault as the shared step that
 * joins a reason to an address and shown_address redacting it there.
 */
#include "nuvex-engine/core/address_text.hpp"

#include <fmt/format.h>

#include "nuvex-base/json/quote.hpp"
#include "nuvex-base/log/redact.hpp"

namespace nuvex::engine::core {

// Redaction comes first, so it works on the bare address and not on one already wrapped in quotes.
std::string shown_address(std::string_view address) { return json::quoted(log::redact_url(address)); }

std::string address_fault(std::string_view reason, std::string_view address) {
  return fmt::format("{}: {}", reason, shown_address(address));
}

std::expected<url::Url, records::EngineError> parse_address(std::string_view address) {
  auto parsed = url::Url::parse(address);
  if (!parsed) return std::unexpected(records::EngineError::invalid_url(address_fault(url::reason(parsed.error()), address)));
  return std::move(*parsed);
}

records::EngineError naming_address(records::EngineError error, std::string_view address) {
  const auto* http = error.get<records::engine_error::Http>();
  // Other kinds of error, a status that already names its address and an empty `address` all pass
  // through, so an address set earlier wins.
  if (!http || !http->address.empty() || address.empty()) return error;
  return records::EngineError::http(http->status, address);
}

records::EngineError unsupported_scheme(const url::Url& address) {
  return records::EngineError::invalid_url(address_fault("unsupported scheme " + address.scheme(), address.href()));
}

records::EngineError ftp_not_available(const url::Url& address) {
  return records::EngineError::unsupported(address_fault("FTP downloads are not available yet", address.href()));
}

}  // namespace nuvex::engine::core
