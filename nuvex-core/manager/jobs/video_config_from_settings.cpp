/*
 * Translates the user's settings into the configuration of the video tools. Blank or empty texts
 * become absent values, so that an unset option is not taken for an empty path or name.
 */
#include "nuvex-core/manager/jobs/video_config_from_settings.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "nuvex-base/text/white_space.hpp"
#include "nuvex-core/manager/jobs/proxy_from_settings.hpp"

namespace nuvex::core::manager::jobs {
namespace {

// The trimmed text is only a view into the setting; the path built from it owns its copy, so the
// result may outlive the settings.
std::optional<std::filesystem::path> trimmed_path(std::string_view setting) {
  const std::string_view trimmed = text::trim(setting);
  if (trimmed.empty()) return std::nullopt;
  return std::filesystem::path(trimmed);
}

// Nothing is trimmed here: a setting of a single space counts as a value and is passed on.
std::optional<std::string> unless_empty(const std::string& setting) {
  return setting.empty() ? std::nullopt : std::optional<std::string>(setting);
}

// Going through the engine's own proxy record keeps the reading of the proxy section in one place
// for both downloaders.
std::optional<std::string> proxy_url(const settings::Proxy& proxy) {
  const engine::records::ProxyConfig config = proxy_from_settings(proxy);
  if (const auto* http = std::get_if<engine::records::ProxyConfig::Http>(&config.value)) return http->url;
  if (const auto* socks = std::get_if<engine::records::ProxyConfig::Socks5>(&config.value)) return socks->url;
  return std::nullopt;
}

}  // namespace

video::tools::VideoConfig video_config_from_settings(const settings::Settings& settings) {
  video::tools::VideoConfig config;
  config.ytdlp_path = trimmed_path(settings.video.ytdlp_path);
  config.ffmpeg_path = trimmed_path(settings.video.ffmpeg_path);
  config.cookies_from_browser = unless_empty(settings.video.cookies_from_browser);
  config.proxy = proxy_url(settings.proxy);
  config.preferred_codec = unless_empty(settings.video.preferred_codec);
  return config;
}

}  // namespace nuvex::core::manager::jobs
