#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "nuvex-core/manager/helpers/builtin_category_record.hpp"
#include "nuvex-core/store/rows.hpp"

namespace nuvex::core::manager::placement {

// The id of the category that takes every name no other category claims.
inline constexpr std::string_view kOtherCategoryId = "other";

// The fixed table of the seven built-in categories, in order: video, music, documents, programs,
// compressed, images, other (no extensions).
std::span<const helpers::BuiltinCategoryRow> builtin_category_rows();

// The seven built-in `Category` records of the table, positions 0 to 6; the store is seeded with
// them when its category table is empty.
std::vector<store::Category> builtin_categories();

}  // namespace nuvex::core::manager::placement
