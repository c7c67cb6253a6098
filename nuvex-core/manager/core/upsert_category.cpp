/*
 * Adds a category or replaces the one with the same id, in the store first and then in the list in
 * memory, and hands the whole new list out both as an event and as the result. The state mutex is
 * taken twice, briefly, and is held neither during the store write nor while the event goes out.
 */
#include <algorithm>
#include <mutex>

#include "nuvex-base/platform/random_id.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/helpers/extension_lists.hpp"

namespace nuvex::core::manager::core {

namespace {

// New categories come after the built-in ones, whose positions start at 0.
constexpr std::int64_t kNewCategoryOffset = 100;
constexpr std::string_view kCustomIcon = "cat-custom";

}  // namespace

std::expected<std::vector<store::Category>, CoreError> Core::upsert_category(store::Category category) {
  if (category.id.empty()) {
    category.id = platform::new_uuid();
    {
      std::lock_guard lock(m_->state_mutex_);
      // With 6 categories in the list the new one gets position 106. A category that arrives with
      // an id skips this block and keeps its position and icon as given.
      category.position = static_cast<std::int64_t>(m_->state_.categories.size()) + kNewCategoryOffset;
    }
    if (category.icon.empty()) category.icon = std::string(kCustomIcon);
  }
  category.extensions = helpers::clean_category_extensions(category.extensions);
  // The row first: a failed write leaves the list as it was.
  if (auto put = m_->store_.upsert_category(category); !put)
    return std::unexpected(CoreError{put.error().message(), std::nullopt});
  std::vector<store::Category> copy;
  {
    std::lock_guard lock(m_->state_mutex_);
    auto it = std::find_if(m_->state_.categories.begin(), m_->state_.categories.end(),
                           [&](const store::Category& c) { return c.id == category.id; });
    if (it != m_->state_.categories.end()) {
      *it = category;  // as supplied, `builtin` and `position` included
    } else {
      m_->state_.categories.push_back(category);
    }
    // Needed after a replacement too, as it may bring another position; equal positions keep their
    // present order.
    std::stable_sort(m_->state_.categories.begin(), m_->state_.categories.end(),
                     [](const store::Category& a, const store::Category& b) { return a.position < b.position; });
    copy = m_->state_.categories;
  }
  emit(event::CategoriesChanged{copy});
  return copy;
}

}  // namespace nuvex::core::manager::core
