#include <mutex>
#include <string>

#include "nuvex-core/capture/url_file_name.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/placement/category_choice.hpp"

namespace nuvex::core::manager::core {

bool Core::is_categorized(const capture::NewDownload& download, const jobs::LinkCheck& check) const {
  std::string name;
  if (download.file_name) {
    name = *download.file_name;  // given: as it is, also when empty
  } else if (check && check->has_value() && !(*check)->file_name.empty()) {
    name = (*check)->file_name;
  } else {
    name = nuvex::core::capture::file_name_from_url(download.url);
  }
  std::lock_guard lock(m_->state_mutex_);
  return placement::pick_category(m_->state_.categories, name) != "other";
}

}  // namespace nuvex::core::manager::core
