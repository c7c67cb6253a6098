/*
 * Reads a file through a callback that receives it block by block, and checks the block sizes, the
 * early stop and the system error codes.
 */
#include "nuvex-base/platform/whole_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::platform {
namespace {

using nuvex::testing::fixtures::TempDir;

TEST(ReadFileBlocks, HandsOverBlocksInOrderAndStopsWhenAsked) {
  TempDir dir = TempDir::create("blocks").value();
  const std::string text = "abcdefghij";
  ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(dir / "f", text));
  std::vector<std::string> blocks;
  // Ten bytes in blocks of 4 arrive as 4, 4 and 2; the last block is short and no empty one
  // follows.
  ASSERT_TRUE(read_file_blocks(dir / "f", 4, [&](std::string_view b) {
    blocks.emplace_back(b);
    return true;
  }));
  EXPECT_EQ(blocks, (std::vector<std::string>{"abcd", "efgh", "ij"}));
  blocks.clear();
  // Returning false ends the reading after the first block, yet the call still counts as a
  // success.
  ASSERT_TRUE(read_file_blocks(dir / "f", 4, [&](std::string_view b) {
    blocks.emplace_back(b);
    return false;
  }));
  EXPECT_EQ(blocks, (std::vector<std::string>{"abcd"}));

  auto take_all = [](std::string_view) { return true; };
  EXPECT_EQ(read_file_blocks(dir / "missing", 4, take_all).error().value(), ENOENT);
  EXPECT_EQ(read_file_blocks(dir.path(), 4, take_all).error().value(), EISDIR);
}

}  // namespace
}  // namespace nuvex::platform
