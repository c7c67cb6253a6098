#pragma once

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/settings/settings.hpp"

namespace nuvex::core::manager::core {
class Core;
}

namespace nuvex::core::manager::capture {

// The capture settings the browser extension works by, as its hello reply carries them:
// bypassKey, captureEnabled, excludedSites, extensions (leading dots removed, upper case),
// mimeTypes, minSize (bytes), showVideoButton and the known video sites. capture.videoMinDurationSecs
// is not among them.
json::Value capture_settings_value(const settings::Settings& settings);
// The same from a copy of the Core's settings.
json::Value capture_settings_value(const core::Core& core);

}  // namespace nuvex::core::manager::capture
