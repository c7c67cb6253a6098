#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/placement/builtin_categories.hpp"

#include <mutex>

namespace nuvex::core::manager::core {

std::expected<std::vector<store::Category>, CoreError> Core::delete_category(std::string_view id) {
  {
    std::lock_guard lock(m_->state_mutex_);
    for (const store::Category& category : m_->state_.categories) {
      if (category.id == id && category.builtin) {
        return std::unexpected(CoreError{"Built-in categories cannot be deleted", std::nullopt});
      }
    }
  }
  // The store moves the rows to "other" itself; the items in memory follow without a write.
  if (auto deleted = m_->store_.delete_category(id); !deleted) {
    return std::unexpected(CoreError{deleted.error().message(), std::nullopt});
  }
  std::vector<store::Category> copy;
  {
    std::lock_guard lock(m_->state_mutex_);
    std::erase_if(m_->state_.categories, [&](const store::Category& c) { return c.id == id; });
    for (auto& [item_id, item] : m_->state_.items) {
      if (item.category == id) item.category = std::string(placement::kOtherCategoryId);
    }
    copy = m_->state_.categories;
  }
  emit(event::CategoriesChanged{copy});
  return copy;
}

}  // namespace nuvex::core::manager::core
