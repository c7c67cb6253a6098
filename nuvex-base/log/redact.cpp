#include "nuvex-base/log/redact.hpp"

namespace nuvex::log {

std::string redact_url(std::string_view url) {
  std::string_view head;
  std::string_view rest = url;
  if (auto scheme_end = url.find("://"); scheme_end != std::string_view::npos &&
                                         url.substr(0, scheme_end).find_first_of("/?#") == std::string_view::npos) {
    head = url.substr(0, scheme_end + 3);
    rest = url.substr(scheme_end + 3);
    auto authority_end = rest.find_first_of("/?#\\");
    std::string_view authority = rest.substr(0, authority_end);
    if (auto at = authority.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  }
  auto cut = rest.find_first_of("?#");
  std::string out(head);
  out.append(rest.substr(0, cut));
  return out;
}

}  // namespace nuvex::log
