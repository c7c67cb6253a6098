/*
 * Converts a domain to its ASCII form through ICU, or by lower-casing alone when it is ASCII and
 * the call is not strict. On the ICU path, UTF-8 becomes UTF-16, the newer mappings are applied,
 * ICU runs, and its output returns to UTF-8. The non-strict checks on the result come last, so
 * they cover both paths.
 */
#include "nuvex-base/url/idna.hpp"

#include <unicode/uidna.h>

#include <memory>

#include "nuvex-base/url/detail/ascii.hpp"
#include "nuvex-base/url/detail/host_chars.hpp"
#include "nuvex-base/url/detail/idna_delta.hpp"
#include "nuvex-base/url/detail/utf8.hpp"

namespace nuvex::url {
namespace {

struct IdnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};
using IdnaHandle = std::unique_ptr<UIDNA, IdnaCloser>;

// ICU's UTS #46 objects are immutable once opened and safe to share between threads.
const UIDNA* uts46(bool be_strict) {
  // Each object is opened once, on the first call, and closed at exit. A failed open leaves null,
  // which stays for later calls and makes each of them report an idna error.
  static const IdnaHandle lenient = [] {
    UErrorCode status = U_ZERO_ERROR;
    return IdnaHandle(uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                                          UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                      &status));
  }();
  static const IdnaHandle strict = [] {
    UErrorCode status = U_ZERO_ERROR;
    return IdnaHandle(uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                                          UIDNA_NONTRANSITIONAL_TO_UNICODE | UIDNA_USE_STD3_RULES,
                                      &status));
  }();
  return be_strict ? strict.get() : lenient.get();
}

// When not strict, an ASCII domain is only lower-cased: its "xn--" labels are taken as they stand,
// not decoded and checked, as browsers do.
bool is_ascii(std::string_view domain) {
  for (char c : domain)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::expected<std::string, ParseError> uts46_to_ascii(std::string_view domain, bool be_strict) {
  const UIDNA* idna = uts46(be_strict);
  if (idna == nullptr) return std::unexpected(ParseError::idna);
  std::u16string source = detail::apply_newer_idna_mappings(detail::utf8_to_utf16(domain));
  // ICU takes 32-bit lengths. A quarter of the maximum leaves room for the buffer of twice the
  // size plus 64 below.
  if (source.size() > static_cast<std::size_t>(INT32_MAX / 4)) return std::unexpected(ParseError::overflow);
  std::u16string dest(source.size() * 2 + 64, u'\0');
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = uidna_nameToASCII(idna, source.data(), static_cast<int32_t>(source.size()), dest.data(),
                                     static_cast<int32_t>(dest.size()), &info, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    // On overflow ICU returns the length it needs, so one retry is enough. The status must be
    // reset, since ICU functions return at once when passed a failure.
    dest.assign(static_cast<std::size_t>(length), u'\0');
    info = UIDNA_INFO_INITIALIZER;
    status = U_ZERO_ERROR;
    length = uidna_nameToASCII(idna, source.data(), static_cast<int32_t>(source.size()), dest.data(),
                               static_cast<int32_t>(dest.size()), &info, &status);
  }
  // The status tells whether the call itself worked; problems in the domain are reported apart
  // from it, in info.errors.
  if (U_FAILURE(status)) return std::unexpected(ParseError::idna);
  std::uint32_t errors = info.errors;
  if (!be_strict) {
    // CheckHyphens and VerifyDnsLength are off.
    errors &= ~static_cast<std::uint32_t>(UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                          UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                          UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4);
  }
  if (errors != 0) return std::unexpected(ParseError::idna);
  // Cuts the buffer to what ICU wrote, or the padding would end up in the domain.
  dest.resize(static_cast<std::size_t>(length));
  return detail::utf16_to_utf8(dest);
}

}  // namespace

std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain, bool be_strict) {
  std::string result;
  if (!be_strict && is_ascii(domain)) {
    result = detail::ascii_lowercase(domain);
  } else {
    auto mapped = uts46_to_ascii(domain, be_strict);
    if (!mapped) return mapped;
    result = std::move(*mapped);
  }
  if (!be_strict) {
    // Non-ASCII input can become empty too: a lone soft hyphen is mapped to nothing, and the
    // empty-label error is masked above.
    if (result.empty()) return std::unexpected(ParseError::empty_host);
    // Catches what lower-casing lets through, such as a space or "%".
    for (char c : result)
      if (detail::is_forbidden_domain_code_point(c)) return std::unexpected(ParseError::invalid_domain_character);
  }
  return result;
}

}  // namespace nuvex::url
