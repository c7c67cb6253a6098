#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::tools::core_harness {

// `add_items JSON`: {"downloads": [{"url", "fileName", "saveDir", "category", "size", "description",
// "referer", "method", "body", "checksum", "mirrors", "kind", "request"}...], "mode": StartMode}; every
// key but a download's url may be left out (mode: now; "request" is a ready stored request, a video
// item's "pageUrl", "options", "choice", "section"). Gives the items as Core::add_items built them; a reading
// error or the add's error otherwise.
std::expected<std::vector<core::store::DownloadItem>, std::string> add_items_from_json(core::manager::core::Core& core,
                                                                                       std::string_view text);

}  // namespace nuvex::tools::core_harness
