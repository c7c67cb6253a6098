#include "nuvex-base/url/registrable_domain.hpp"

#include <libpsl.h>

#include "nuvex-base/text/ascii.hpp"

namespace nuvex::url {
namespace {

// The newest public suffix list at hand: the publicsuffix package's, else libpsl's own.
const psl_ctx_t* suffix_list() {
  static const psl_ctx_t* const list = [] {
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest != nullptr ? latest : psl_builtin();
  }();
  return list;
}

}  // namespace

std::optional<std::string> registrable_domain_of(std::string_view host) {
  const std::string lower = text::ascii_lower(host);
  if (lower.empty() || lower.find('\0') != std::string::npos) return std::nullopt;
  const psl_ctx_t* list = suffix_list();
  if (list == nullptr) return std::nullopt;
  if (const char* domain = psl_registrable_domain(list, lower.c_str())) return std::string(domain);
  return std::nullopt;
}

}  // namespace nuvex::url
