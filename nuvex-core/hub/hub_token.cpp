#include "nuvex-core/hub/hub_token.hpp"

#include <filesystem>

#include "nuvex-base/platform/folders.hpp"
#include "nuvex-base/platform/whole_file.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::core::hub {

namespace {

std::optional<std::string> token_variable(const platform::Environment& env, std::string_view name) {
  auto value = env.get(name);
  if (!value || !text::is_valid_utf8(*value)) return std::nullopt;
  return clean_token(*value);
}

// The one token file consulted: the first of the four places whose variable is set.
std::optional<std::filesystem::path> token_file(const platform::Environment& env) {
  if (auto path = env.get("HF_TOKEN_PATH")) return std::filesystem::path(*path);
  if (auto home = env.get("HF_HOME")) return std::filesystem::path(*home) / "token";
  if (auto cache = env.get("XDG_CACHE_HOME")) return std::filesystem::path(*cache) / "huggingface" / "token";
  std::filesystem::path profile = platform::home_dir(env);
  if (profile.empty()) return std::nullopt;
  return profile / ".cache" / "huggingface" / "token";
}

}  // namespace

std::optional<std::string> clean_token(std::string_view text) {
  std::string_view trimmed = text::trim(text);
  if (trimmed.empty()) return std::nullopt;
  for (std::size_t pos = 0; pos < trimmed.size();) {
    text::Decoded ch = text::decode_at(trimmed, pos);
    if (ch.valid && text::is_white_space(ch.code)) return std::nullopt;
    pos += ch.length;
  }
  return std::string(trimmed);
}

std::optional<HubToken> hub_token(const settings::HuggingFace& section, const platform::Environment& env) {
  if (auto token = clean_token(section.token)) return HubToken{std::move(*token), TokenSource::settings};
  for (std::string_view name : {"HF_TOKEN", "HUGGING_FACE_HUB_TOKEN"}) {
    if (auto token = token_variable(env, name)) return HubToken{std::move(*token), TokenSource::environment};
  }
  auto path = token_file(env);
  if (!path) return std::nullopt;
  auto contents = platform::read_whole_file(*path);
  if (!contents || !text::is_valid_utf8(*contents)) return std::nullopt;
  if (auto token = clean_token(*contents)) return HubToken{std::move(*token), TokenSource::login};
  return std::nullopt;
}

}  // namespace nuvex::core::hub
