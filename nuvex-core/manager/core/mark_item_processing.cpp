#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/items/item_status.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::core::manager::core {

bool Core::mark_item_processing(std::string_view id, std::optional<std::string> file_name,
                                const std::filesystem::path& final_path, std::uint64_t size) {
  return m_
      ->save_item(id,
                  [&](store::DownloadItem& item) {
                    items::set_item_status(item, store::DownloadStatus::processing, "file written");
                    if (file_name) item.file_name = engine::naming::plain_component(*file_name);
                    if (final_path.has_parent_path()) item.save_dir = final_path.parent_path();
                    item.size = size;
                    item.downloaded = size;
                    item.resume.reset();
                  })
      .has_value();
}

}  // namespace nuvex::core::manager::core
