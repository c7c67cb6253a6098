#include "app/shell/window_kinds.hpp"

#include "app/shell/window_kind_table.hpp"

namespace nuvex::app::shell {

bool is_tracked_window_kind(std::string_view kind) {
  const WindowKindRow* row = find_window_kind(kind);
  return row && row->tracked;
}

}  // namespace nuvex::app::shell
