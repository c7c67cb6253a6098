/*
 * Extracts the status groups from the generated TypeScript with regular expressions, builds the
 * same map from the C++ table, and compares the two. Statuses must agree in order within a group,
 * while the order of the groups does not matter because both sides are maps keyed by group name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "nuvex-core/manager/items/item_status.hpp"

// The pages read the item status groups from generated.ts; the groups there are the C++ item
// status table's, status for status.
namespace nuvex::app::records {
namespace {

namespace items = core::manager::items;

// An unopened file gives empty text, which ends as an empty map and fails the test's first
// assertion.
std::string generated_pages_text() {
  std::ifstream in(std::filesystem::path(VANDU_SOURCE_DIR) / "app/ui/shell/records/generated.ts", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

// Each group's statuses as generated.ts lists them inside `ItemStatusGroups = { ... };`.
std::map<std::string, std::vector<std::string>> generated_status_groups(const std::string& text) {
  std::map<std::string, std::vector<std::string>> groups;
  const auto start = text.find("export const ItemStatusGroups");
  if (start == std::string::npos) return groups;
  const auto end = text.find("};", start);
  // Without a closing "};" the length is huge and substr stops at the end of the text. The block
  // is a named string because the regex iterators point into it.
  const std::string block = text.substr(start, end - start);
  // The layout matters: a group starts on a new line with exactly two spaces. The list may span
  // lines, since the class excludes only the closing bracket.
  const std::regex group_line(R"(\n  (\w+): \[([^\]]*)\])");
  const std::regex quoted(R"re("(\w+)")re");
  for (auto g = std::sregex_iterator(block.begin(), block.end(), group_line); g != std::sregex_iterator(); ++g) {
    std::vector<std::string>& names = groups[(*g)[1].str()];
    const std::string members = (*g)[2].str();
    for (auto m = std::sregex_iterator(members.begin(), members.end(), quoted); m != std::sregex_iterator(); ++m) {
      names.push_back((*m)[1].str());
    }
  }
  return groups;
}

TEST(ItemStatusGroupsOfThePages, AreTheGroupsOfTheItemStatusTable) {
  std::map<std::string, std::vector<std::string>> from_table;
  for (const items::ItemStatusGroup group : items::kItemStatusGroups) {
    // Indexing before the inner loop gives a group without statuses an empty list, as the parser
    // above does.
    std::vector<std::string>& names = from_table[std::string(items::item_status_group_name(group))];
    for (const items::ItemStatusRow& row : items::kItemStatusTable) {
      if (items::in_group(row.status, group)) names.emplace_back(core::store::status_name(row.status));
    }
  }
  const auto from_pages = generated_status_groups(generated_pages_text());
  ASSERT_FALSE(from_pages.empty()) << "generated.ts has no ItemStatusGroups";
  EXPECT_EQ(from_pages, from_table);
}

}  // namespace
}  // namespace nuvex::app::records
