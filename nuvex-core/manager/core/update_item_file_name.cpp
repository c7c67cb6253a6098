#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::core::manager::core {

// The engine's name for the running job, kept as one safe component.
bool detail::CoreMembers::update_item_file_name(std::string_view id, std::string_view name) {
  std::string safe = engine::naming::sanitize_file_name(name);
  return save_item(id, [&](store::DownloadItem& item) {
           if (item.file_name != safe) item.file_name = std::move(safe);
         })
      .has_value();
}

}  // namespace nuvex::core::manager::core
