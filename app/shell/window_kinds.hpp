#pragma once

#include <string_view>

namespace nuvex::app::shell {

// The kinds the table (window_kind_table.hpp) marks tracked, whose size, position, maximized and
// full-screen state the window state keeps:
// "main", "batch", "video", "model", "tools", "addurl", "details", "capture", "torrent",
// "complete", "progress" (whole, case-sensitive). The mini window, the drop zone and the pulse
// window are never kept.
bool is_tracked_window_kind(std::string_view kind);

}  // namespace nuvex::app::shell
