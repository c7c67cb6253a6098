#include "app/shell/window_kinds.hpp"

#include <algorithm>
#include <array>

namespace nuvex::app::shell {

bool is_tracked_window_kind(std::string_view kind) {
  static constexpr std::array<std::string_view, 11> kTracked = {
      "main", "batch", "video", "model", "tools", "addurl", "details", "capture", "torrent", "complete", "progress"};
  return std::ranges::find(kTracked, kind) != kTracked.end();
}

}  // namespace nuvex::app::shell
