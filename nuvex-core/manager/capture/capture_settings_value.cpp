/*
 * Turns the capture settings and the built-in video site list into one JSON object. The overload
 * taking a Core reads its settings once and passes them on, so every settings field in a reply
 * comes from the same state.
 */
#include "nuvex-core/manager/capture/capture_settings_value.hpp"

#include <limits>
#include <string>
#include <utility>

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-core/capture/video_sites.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/helpers/extension_lists.hpp"

namespace nuvex::core::manager::capture {

namespace {

// The order and any duplicates are kept, and an empty list gives an empty array rather than null.
json::Value text_array(const std::vector<std::string>& texts) {
  json::Array out;
  out.reserve(texts.size());
  for (const std::string& text : texts) out.emplace_back(text);
  return json::Value(std::move(out));
}

// The minimum in bytes; a setting too large for the product stands at the largest count.
std::uint64_t min_size_bytes(std::uint64_t kilobytes) {
  // The test divides first because the product itself could wrap: 2^54 - 1 kilobytes still fits as
  // 2^64 - 1024 bytes, while 2^54 would wrap to 0 and gives kMax instead.
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  return kilobytes > kMax / 1024 ? kMax : kilobytes * 1024;
}

}  // namespace

json::Value capture_settings_value(const settings::Settings& settings) {
  const auto& capture = settings.capture;
  json::Array sites;
  for (std::string_view site : nuvex::core::capture::kVideoSites) sites.emplace_back(site);
  return json::Value(json::Object{
      {"bypassKey", json::Value(json::enum_name(capture.bypass_key))},
      {"captureEnabled", json::Value(capture.enabled)},
      {"excludedSites", text_array(capture.excluded_sites)},
      {"extensions", text_array(helpers::upper_extensions(capture.extensions))},
      {"mimeTypes", text_array(capture.mime_types)},
      {"minSize", json::Value(min_size_bytes(capture.min_size_kb))},
      {"showVideoButton", json::Value(capture.video_button)},
      {"videoSites", json::Value(std::move(sites))},
  });
}

json::Value capture_settings_value(const core::Core& core) { return capture_settings_value(core.settings()); }

}  // namespace nuvex::core::manager::capture
