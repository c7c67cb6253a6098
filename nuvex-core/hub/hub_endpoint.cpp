#include "nuvex-core/hub/hub_endpoint.hpp"

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-base/url/url.hpp"

namespace nuvex::core::hub {

std::optional<std::string> valid_endpoint(std::string_view text) {
  std::string_view trimmed = text::trim(text);
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  auto parsed = url::Url::parse(trimmed);
  if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https") || !parsed->host_record()) {
    return std::nullopt;
  }
  return std::string(trimmed);
}

std::string hub_endpoint(const settings::HuggingFace& section, const platform::Environment& env) {
  if (auto configured = valid_endpoint(section.endpoint)) return *configured;
  if (auto variable = env.get("HF_ENDPOINT"); variable && text::is_valid_utf8(*variable)) {
    if (auto from_env = valid_endpoint(*variable)) return *from_env;
  }
  return std::string(kPublicHubEndpoint);
}

}  // namespace nuvex::core::hub
