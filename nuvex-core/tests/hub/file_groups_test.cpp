#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "nuvex-core/hub/file_groups.hpp"

namespace nuvex::core::hub {
namespace {

TEST(PreferredGgufFile, LowestPrecisionClassThenFirstPath) {
  using Paths = std::vector<std::string_view>;
  EXPECT_EQ(preferred_gguf_file(Paths{"mmproj-F32.gguf", "mmproj-BF16.gguf", "mmproj-F16.gguf"}), "mmproj-F16.gguf");
  EXPECT_EQ(preferred_gguf_file(Paths{"mmproj-Q4_K_M.gguf", "mmproj.gguf"}), "mmproj-Q4_K_M.gguf");
  EXPECT_EQ(preferred_gguf_file(Paths{"z/mmproj.gguf", "mmproj-Q4_K_M.gguf"}), "mmproj-Q4_K_M.gguf");
  EXPECT_EQ(preferred_gguf_file(Paths{"mmproj-F32.gguf", "mmproj-Q8_0.gguf", "mmproj-x.gguf"}), "mmproj-Q8_0.gguf");
  EXPECT_EQ(preferred_gguf_file(Paths{"mmproj-F32.gguf", "mmproj-x.gguf"}), "mmproj-x.gguf");
  EXPECT_EQ(preferred_gguf_file(Paths{"b/mmproj-fp16.gguf", "a/mmproj-F16.gguf"}), "a/mmproj-F16.gguf");
  EXPECT_EQ(preferred_gguf_file(Paths{}), "");
}

TEST(GroupFileTotals, SortedPathsSummedSizesKeyOrder) {
  const RepoFile a{"q8/b.gguf", 5, std::nullopt}, b{"q8/a.gguf", 7, std::nullopt}, c{"Q4.gguf", 3, "ab"};
  FileGroups groups;
  groups["Q8_0"] = {&a, &b};
  groups["Q4_K_M"] = {&c};
  groups["Empty"] = {};
  const std::vector<QuantVariant> expected = {
      {"Empty", {}, 0}, {"Q4_K_M", {"Q4.gguf"}, 3}, {"Q8_0", {"q8/a.gguf", "q8/b.gguf"}, 12}};
  EXPECT_EQ(group_file_totals(groups), expected);
}

}  // namespace
}  // namespace nuvex::core::hub
