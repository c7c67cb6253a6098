#include <algorithm>
#include <mutex>
#include <vector>

#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/helpers/item_lists.hpp"

namespace nuvex::core::manager::core {

namespace {

constexpr std::string_view kListApp = "nuvex";
constexpr std::uint64_t kListVersion = 1;

}  // namespace

std::expected<std::string, CoreError> Core::export_list() const {
  std::vector<store::DownloadItem> items;
  {
    std::lock_guard lock(m_->state_mutex_);
    for (const auto& [id, item] : m_->state_.items) {
      if (!item.trashed) items.push_back(item);
    }
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const store::DownloadItem& a, const store::DownloadItem& b) { return a.added_at < b.added_at; });
  json::Array entries;
  entries.reserve(items.size());
  for (const store::DownloadItem& item : items) {
    auto value = helpers::export_item_value(item);
    if (!value) return std::unexpected(CoreError{value.error(), std::nullopt});
    entries.push_back(std::move(*value));
  }
  json::Object top;
  top.emplace("app", kListApp);
  top.emplace("items", std::move(entries));
  top.emplace("version", kListVersion);
  return json::to_pretty_text(json::Value(std::move(top)));
}

}  // namespace nuvex::core::manager::core
