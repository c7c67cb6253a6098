#include "nuvex-core/manager/jobs/proxy_from_settings.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "nuvex-base/text/white_space.hpp"

namespace nuvex::core::manager::jobs {
namespace {

using engine::records::ProxyConfig;

std::optional<std::string> unless_empty(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

std::string proxy_url(std::string_view scheme, std::string_view address) {
  if (address.find("://") != std::string_view::npos) return std::string(address);
  return std::string(scheme) + "://" + std::string(address);
}

}  // namespace

ProxyConfig proxy_from_settings(const settings::Proxy& proxy) {
  const std::string_view address = text::trim(proxy.address);
  switch (proxy.mode) {
    case settings::ProxyMode::none:
      return ProxyConfig{ProxyConfig::None{}};
    case settings::ProxyMode::system:
      break;
    case settings::ProxyMode::http:
      if (address.empty()) break;
      return ProxyConfig{
          ProxyConfig::Http{proxy_url("http", address), unless_empty(proxy.username), unless_empty(proxy.password)}};
    case settings::ProxyMode::socks5:
      if (address.empty()) break;
      return ProxyConfig{ProxyConfig::Socks5{proxy_url("socks5h", address), unless_empty(proxy.username),
                                             unless_empty(proxy.password)}};
  }
  return ProxyConfig{ProxyConfig::System{}};
}

}  // namespace nuvex::core::manager::jobs
