#include "nuvex-core/manager/helpers/builtin_category_record.hpp"

#include <string>

namespace nuvex::core::manager::helpers {

std::vector<store::Category> builtin_category_record(std::span<const BuiltinCategoryRow> rows) {
  std::vector<store::Category> out;
  out.reserve(rows.size());
  for (const auto& row : rows) {
    store::Category category;
    category.id = row.id;
    category.name = row.name;
    category.icon = row.icon;
    category.extensions.assign(row.extensions.begin(), row.extensions.end());
    category.builtin = true;
    category.position = static_cast<std::int64_t>(out.size());
    out.push_back(std::move(category));
  }
  return out;
}

}  // namespace nuvex::core::manager::helpers
