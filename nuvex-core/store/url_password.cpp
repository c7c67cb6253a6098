#include "nuvex-core/store/url_password.hpp"

#include <optional>

#include "nuvex-base/url/percent_encoding.hpp"

namespace nuvex::core::store {
namespace {

struct Span {
  std::size_t at = 0;
  std::size_t size = 0;
};

// Where the password lies in "scheme://user:password@host...": between the first ":" of the
// user part and the last "@" of the authority. None without "://", without "@" in the
// authority or without ":" in the user part.
std::optional<Span> password_span(std::string_view url) {
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  const std::size_t start = scheme_end + 3;
  std::size_t end = url.find_first_of("/?#", start);
  if (end == std::string_view::npos) end = url.size();
  const std::string_view authority = url.substr(start, end - start);
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t colon = authority.substr(0, at).find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return Span{start + colon + 1, at - colon - 1};
}

std::string with_password(std::string_view url, Span span, std::string_view password) {
  std::string out(url.substr(0, span.at));
  out += password;
  out += url.substr(span.at + span.size);
  return out;
}

}  // namespace

std::expected<std::string, StoreError> protect_url_password(std::string_view url,
                                                            const platform::DataProtection& protection) {
  const auto span = password_span(url);
  if (!span || span->size == 0) return std::string(url);
  // The password exactly as it stands in the address (percent-encoded or not) is what is sealed.
  auto sealed = protection.protect(url.substr(span->at, span->size));
  if (!sealed) return std::unexpected(StoreError{StoreError::InvalidValue{"cannot protect a secret: " + sealed.error()}});
  return with_password(url, *span, url::percent_encode(*sealed, url::EncodeSet::userinfo));
}

std::string unprotect_url_password(std::string_view url, const platform::DataProtection& protection) {
  const auto span = password_span(url);
  if (!span || span->size == 0) return std::string(url);
  const std::string stored = url::percent_decode(url.substr(span->at, span->size));
  if (!platform::DataProtection::is_protected(stored)) return std::string(url);
  return with_password(url, *span, protection.unprotect(stored));
}

}  // namespace nuvex::core::store
