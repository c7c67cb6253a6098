#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "nuvex-core/store/rows.hpp"

namespace nuvex::core::manager::helpers {

// One row of a fixed category table.
struct BuiltinCategoryRow {
  std::string_view id;
  std::string_view name;
  std::string_view icon;
  std::span<const std::string_view> extensions;  // lower case, without the dot
};

// One built-in `Category` per row: id, name, icon and extensions copied in order, no save folder
// of its own, `position` the row's index from 0.
std::vector<store::Category> builtin_category_record(std::span<const BuiltinCategoryRow> rows);

}  // namespace nuvex::core::manager::helpers
