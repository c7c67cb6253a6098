#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-core/settings/hugging_face.hpp"

// The user's access token for the model hub: where it comes from and which one is in force. A
// token is a secret: it is held only for the call that needs it, never cached, logged or shown.
namespace nuvex::core::hub {

// Where the token in force was found; the pages learn only this (null when there is none).
enum class TokenSource { settings, environment, login };
constexpr auto json_enum(std::type_identity<TokenSource>) {
  return json::enumeration<TokenSource>("TokenSource", {{TokenSource::settings, "settings"},
                                                        {TokenSource::environment, "environment"},
                                                        {TokenSource::login, "login"}});
}

struct HubToken {
  std::string token;
  TokenSource source = TokenSource::settings;
  bool operator==(const HubToken&) const = default;
};

// The text without Unicode white space at its ends; none when that is empty or still holds white
// space inside.
std::optional<std::string> clean_token(std::string_view text);

// The first usable token: the setting, "HF_TOKEN", "HUGGING_FACE_HUB_TOKEN" (both valid UTF-8
// only), then one token file: "HF_TOKEN_PATH", else "HF_HOME"/token, else
// "XDG_CACHE_HOME"/huggingface/token, else the profile folder's .cache/huggingface/token. Only
// that one file is tried. The profile folder is `platform::home_dir` of the environment.
std::optional<HubToken> hub_token(const settings::HuggingFace& section,
                                  const platform::Environment& env = platform::ProcessEnvironment());

}  // namespace nuvex::core::hub
