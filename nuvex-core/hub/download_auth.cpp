#include "nuvex-core/hub/download_auth.hpp"

#include <algorithm>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/redact.hpp"
#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-core/hub/hub_endpoint.hpp"
#include "nuvex-core/hub/hub_token.hpp"
#include "nuvex-core/hub/log_target.hpp"
#include "nuvex-core/hub/token_transport.hpp"

namespace nuvex::core::hub {

namespace {

bool is_public_hub_address(const url::Url& address) {
  if (address.scheme() != "https" || address.port_number()) return false;
  const std::string host = address.hostname();
  return host == kPublicHubHost || host == "www." + std::string(kPublicHubHost) || host == kPublicHubShortHost;
}

bool is_for_hub(const url::Url& address, const std::string& endpoint) {
  auto base = url::Url::parse(endpoint);
  if (base && base->origin() != "null" && base->origin() == address.origin()) return true;
  return endpoint == kPublicHubEndpoint && is_public_hub_address(address);
}

}  // namespace

std::optional<std::string> hub_download_authorization(std::string_view url,
                                                      std::span<const std::pair<std::string, std::string>> headers,
                                                      const settings::HuggingFace& section,
                                                      const platform::Environment& env) {
  auto address = url::Url::parse(url);
  if (!address) return std::nullopt;
  if (!is_for_hub(*address, hub_endpoint(section, env))) return std::nullopt;
  if (address->pathname().find("/resolve/") == std::string::npos) return std::nullopt;
  const bool named = std::any_of(headers.begin(), headers.end(),
                                 [](const auto& header) { return text::ascii_iequal(header.first, "authorization"); });
  if (named) return std::nullopt;
  auto token = hub_token(section, env);
  if (!token) return std::nullopt;
  if (!may_carry_token(*address)) {
    log::warn(kLogTarget, "hub token withheld: the address is plain http to a host that is not loopback",
              {{"url", log::redact_url(address->href())}});
    return std::nullopt;
  }
  return "Bearer " + token->token;
}

}  // namespace nuvex::core::hub
