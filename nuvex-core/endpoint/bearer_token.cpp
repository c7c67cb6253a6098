/*
 * Checks a request's Authorization header against the endpoint's token. `header_text` finds the
 * value and refuses unexpected bytes, then `check_bearer_token` removes the scheme and compares
 * the rest with the token.
 */
#include "nuvex-core/endpoint/bearer_token.hpp"

#include <openssl/crypto.h>

#include "nuvex-base/text/http_token.hpp"

namespace nuvex::core::endpoint {
namespace {

constexpr std::string_view kScheme = "Bearer ";

bool visible_or_tab(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 0x20 && byte <= 0x7E) || byte == '\t';
}

}  // namespace

std::optional<std::string> header_text(const boost::beast::http::fields& headers, std::string_view name) {
  const auto found = headers.find(boost::beast::string_view(name.data(), name.size()));
  if (found == headers.end()) return std::nullopt;
  const std::string_view value(found->value().data(), found->value().size());
  for (char c : value) {
    if (!visible_or_tab(c)) return std::nullopt;
  }
  return std::string(value);
}

bool check_bearer_token(const IpcState& state, const boost::beast::http::fields& headers) {
  const std::optional<std::string> value = header_text(headers, "Authorization");
  if (!value || !std::string_view(*value).starts_with(kScheme)) return false;
  const std::string_view presented = nuvex::text::trim_http_blanks(std::string_view(*value).substr(kScheme.size()));
  // `CRYPTO_memcmp` reads the same number of bytes from both sides, so the sizes must match first.
  // The empty test refuses a blank token even when the state's own token is empty.
  if (presented.size() != state.token.size() || presented.empty()) return false;
  return CRYPTO_memcmp(presented.data(), state.token.data(), presented.size()) == 0;
}

}  // namespace nuvex::core::endpoint
