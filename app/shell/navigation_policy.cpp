#include "app/shell/navigation_policy.hpp"

#include "app/shell/page_address.hpp"
#include "nuvex-base/text/ascii.hpp"

namespace nuvex::app::shell {

NavigationVerdict navigation_verdict(std::string_view address, NavigationCause cause) {
  if (address.starts_with(kPageOrigin)) {
    return cause == NavigationCause::NewWindow ? NavigationVerdict::Deny : NavigationVerdict::Load;
  }
  std::string lowered = text::ascii_lower(address.substr(0, 8));
  bool web = lowered.starts_with("http://") || lowered.starts_with("https://");
  if (web && cause != NavigationCause::Other) return NavigationVerdict::HandToOpener;
  return NavigationVerdict::Deny;
}

}  // namespace nuvex::app::shell
