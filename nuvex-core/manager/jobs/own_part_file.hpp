#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "nuvex-core/store/download_item.hpp"
#include "nuvex-engine/records/resume_state.hpp"

namespace nuvex::core::manager::jobs {

// Why the part file that `state` (the item's stored resume state) names is not the item's own to
// hand to the engine: its final path does not lie directly in the item's save folder ("the saved
// file is outside the item's folder"), or another unfinished item's stored state names the same
// part file ("the saved part file is also named by item <id>": a row that recorded a part file
// it was killed before making, which another item then made). None when it is the item's own.
// Stream states (work folders) are left to the engine.
std::optional<std::string> foreign_part_file(const store::DownloadItem& item,
                                             const engine::records::ResumeState& state,
                                             const std::map<std::string, store::DownloadItem, std::less<>>& items);

}  // namespace nuvex::core::manager::jobs
