/*
 * Pins the text that export_list makes from a Core's items and checks that read_import_entries
 * gets the same entries back. Items are written to the store first and the Core is then started on
 * it, so the export covers loaded items. Layout is compared as exact text, while order and number
 * of fields are checked on the parsed tree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/helpers/import_entries.hpp"
#include "nuvex-core/store/store.hpp"
#include "support/core_fixture.hpp"

namespace nuvex::core::manager::core {
namespace {

using testing::CoreHome;

// The text fields, apart from the category, are built from the id, so values swapped between two
// entries would show.
store::DownloadItem item_at(std::string id, std::int64_t added, bool trashed = false) {
  store::DownloadItem item;
  item.id = std::move(id);
  item.url = "https://files.test/" + item.id;
  item.final_url = "https://mirror.test/" + item.id;
  item.file_name = item.id + ".bin";
  item.save_dir = "/dl/" + item.id;
  item.description = "about " + item.id;
  item.category = "other";
  item.added_at = added;
  item.trashed = trashed;
  return item;
}

std::shared_ptr<Core> started_with(CoreHome& home, const std::vector<store::DownloadItem>& items) {
  {
    // The block closes the store before start_core opens the same home.
    store::Store store = home.open_store();
    for (const auto& item : items) EXPECT_TRUE(store.upsert_download(item).has_value());
  }
  auto core = start_core(home.options());
  EXPECT_TRUE(core.has_value()) << core.error();
  // EXPECT does not leave the helper, so a failed start comes back as null and each caller has to
  // assert the pointer before using it.
  return core ? *core : nullptr;
}

TEST(ExportList, KeysAreSortedTrashIsLeftOutAndItemsGoByAddedAt) {
  CoreHome home = CoreHome::make();
  // "t" has the lowest added_at and would lead the list if trash were exported. "c" at 1 comes
  // first, and the tie at 5 comes out as a, b although they were stored as b, a.
  auto core = started_with(home, {item_at("b", 5), item_at("a", 5), item_at("c", 1), item_at("t", 0, true)});
  ASSERT_TRUE(core);
  auto text = core->export_list();
  ASSERT_TRUE(text.has_value()) << text.error().chain();
  // "category" opens the entry because keys are sorted by name.
  const std::string head = "{\n  \"app\": \"nuvex\",\n  \"items\": [\n    {\n      \"category\": \"other\",\n";
  EXPECT_EQ(text->substr(0, head.size()), head);
  EXPECT_TRUE(text->ends_with("  ],\n  \"version\": 1\n}")) << *text;
  EXPECT_NE(text->back(), '\n');
  auto tree = json::parse(*text);
  ASSERT_TRUE(tree.has_value());
  std::vector<std::string> urls;
  for (const json::Value& entry : *tree->find("items")->as_array()) {
    urls.push_back(*entry.find("url")->as_string());
    // Fixes the number of keys in an entry, so exporting one more field means changing this count.
    EXPECT_EQ(entry.as_object()->size(), 10U);
  }
  EXPECT_EQ(urls, (std::vector<std::string>{"https://files.test/c", "https://files.test/a", "https://files.test/b"}));
}

TEST(ExportList, AllItemsTrashedGivesAnEmptyList) {
  CoreHome home = CoreHome::make();
  auto core = started_with(home, {item_at("t", 0, true)});
  ASSERT_TRUE(core);
  auto text = core->export_list();
  ASSERT_TRUE(text.has_value());
  // With no entries the array closes on its own line as [], without an inner line break.
  EXPECT_EQ(*text, "{\n  \"app\": \"nuvex\",\n  \"items\": [],\n  \"version\": 1\n}");
}

TEST(ExportList, AnExportReadsBackAsTheSameEntries) {
  CoreHome home = CoreHome::make();
  auto core = started_with(home, {item_at("a", 1), item_at("b", 2)});
  ASSERT_TRUE(core);
  auto text = core->export_list();
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(helpers::read_import_entries(*text),
            (std::vector<helpers::ImportEntry>{{"https://files.test/a", "a.bin", "/dl/a", "about a"},
                                               {"https://files.test/b", "b.bin", "/dl/b", "about b"}}));
}

}  // namespace
}  // namespace nuvex::core::manager::core
