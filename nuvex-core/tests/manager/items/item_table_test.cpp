#include <gtest/gtest.h>

#include "nuvex-core/manager/items/item_table.hpp"

namespace nuvex::core::manager::items {
namespace {

store::DownloadItem item_with_id(std::string id, std::string name) {
  store::DownloadItem item;
  item.id = std::move(id);
  item.file_name = std::move(name);
  return item;
}

// A download deleted and then added again with the same id (an import of the same list) must
// not show the old one's speed graph, nor be written by the next checkpoint for the old change.
TEST(ItemTable, AnErasedItemTakesItsSpeedSamplesAndItsChangeMarkWithIt) {
  ItemTable table;
  table.put(item_with_id("a", "old.bin"));
  table.add_speed_sample("a", 10);
  table.mark_changed("a");
  table.erase("a");
  EXPECT_EQ(table.find("a"), nullptr);

  table.put(item_with_id("a", "new.bin"));
  EXPECT_TRUE(table.speed_history("a").empty());
  EXPECT_TRUE(table.take_changed().empty());
}

TEST(ItemTable, ReplacingAnItemKeepsItsSamplesAndATakeClearsTheMarks) {
  ItemTable table;
  table.put(item_with_id("a", "a.bin"));
  for (std::uint64_t speed = 0; speed < kSpeedHistorySamples + 5; ++speed) table.add_speed_sample("a", speed);
  table.mark_changed("a");
  table.put(item_with_id("a", "renamed.bin"));

  ASSERT_NE(table.find("a"), nullptr);
  EXPECT_EQ(table.find("a")->file_name, "renamed.bin");
  const auto history = table.speed_history("a");
  ASSERT_EQ(history.size(), kSpeedHistorySamples);
  EXPECT_EQ(history.front(), 5u);
  EXPECT_EQ(table.take_changed(), (ItemIds{"a"}));
  EXPECT_TRUE(table.take_changed().empty());
}

}  // namespace
}  // namespace nuvex::core::manager::items
