#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "nuvex-base/platform/environment.hpp"
#include "nuvex-core/settings/hugging_face.hpp"

// The model hub's base address: where every hub address is built from.
namespace nuvex::core::hub {

// The public hub's address (the default endpoint), its host, its short host and the host of the
// well-known public mirror that hub links are also accepted from.
inline constexpr std::string_view kPublicHubEndpoint = "https://huggingface.co";
inline constexpr std::string_view kPublicHubHost = "huggingface.co";
inline constexpr std::string_view kPublicHubShortHost = "hf.co";
inline constexpr std::string_view kPublicHubMirrorHost = "hf-mirror.com";

// The text trimmed and without trailing "/", when the rest reads as an http or https URL with a
// host; the text itself, not a re-serialised URL (a path prefix stays as written).
std::optional<std::string> valid_endpoint(std::string_view text);

// The endpoint in force: the setting when valid, else "HF_ENDPOINT" when valid UTF-8 and valid,
// else the public hub. Never fails.
std::string hub_endpoint(const settings::HuggingFace& section,
                         const platform::Environment& env = platform::ProcessEnvironment());

}  // namespace nuvex::core::hub
