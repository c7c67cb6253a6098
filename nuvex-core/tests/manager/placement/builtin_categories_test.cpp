/*
 * Checks the table of built-in categories and the helper that turns such rows into store records.
 * The first test pins the ids, their order and selected extensions of the real table; the second
 * feeds the helper two rows of its own, so it does not depend on that table.
 */
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "nuvex-core/manager/helpers/builtin_category_record.hpp"
#include "nuvex-core/manager/placement/builtin_categories.hpp"

namespace nuvex::core::manager::placement {
namespace {

TEST(BuiltinCategories, SevenRowsInTableOrder) {
  const auto categories = builtin_categories();
  const std::array<std::string_view, 7> ids = {"video", "music", "documents", "programs", "compressed", "images", "other"};
  ASSERT_EQ(categories.size(), ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(categories[i].id, ids[i]);
    // The position equals the row index, so inserting or moving a row renumbers the ones after it.
    EXPECT_EQ(categories[i].position, static_cast<std::int64_t>(i));
    EXPECT_TRUE(categories[i].builtin);
    EXPECT_EQ(categories[i].save_dir, std::nullopt);
    EXPECT_EQ(categories[i].icon, "cat-" + std::string(ids[i]));
  }
  EXPECT_EQ(categories[0].name, "Video");
  EXPECT_EQ(categories[6].name, "Other");
  EXPECT_TRUE(categories[6].extensions.empty());
  EXPECT_EQ(categories[0].extensions.front(), "3gp");
  EXPECT_EQ(categories[0].extensions.size(), 20u);
  EXPECT_EQ(categories[4].extensions.back(), "zst");
}

TEST(BuiltinCategoryRecord, CopiesRowsAndNumbersThem) {
  using namespace std::string_view_literals;
  // Unsorted and with "b" twice, so sorting or removing duplicates during the copy would fail the
  // comparison below.
  constexpr std::array extensions = {"b"sv, "a"sv, "b"sv};
  const std::array<helpers::BuiltinCategoryRow, 2> rows = {{{"x", "X", "cat-x", extensions}, {"y", "Y", "cat-y", {}}}};
  const auto records = helpers::builtin_category_record(rows);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], (store::Category{"x", "X", "cat-x", {"b", "a", "b"}, std::nullopt, true, 0}));
  EXPECT_EQ(records[1], (store::Category{"y", "Y", "cat-y", {}, std::nullopt, true, 1}));
}

}  // namespace
}  // namespace nuvex::core::manager::placement
