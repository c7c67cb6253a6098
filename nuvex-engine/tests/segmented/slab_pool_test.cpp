#include <gtest/gtest.h>

#include <vector>

#include "nuvex-engine/segmented/block.hpp"
#include "nuvex-engine/segmented/slab_pool.hpp"

namespace nuvex::engine::segmented {
namespace {

// A slab comes back to the pool only when its last block is gone, and the next filler takes it
// again instead of a new one; past `keep` free slabs the rest are freed.
TEST(SlabPool, ReusesASlabOnceItsLastBlockIsGone) {
  auto pool = SlabPool::create(8, 1);
  std::vector<Block> blocks;
  const std::byte bytes[12]{};
  {
    SlabFiller filler(pool);
    filler.append(bytes, blocks);  // fills one slab and starts a second
  }
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(pool->made(), 2u);
  Block kept = blocks[0].prefix(1);
  blocks.clear();
  EXPECT_EQ(pool->free_count(), 1u);  // the second; the first is still held by `kept`
  kept = Block();
  EXPECT_EQ(pool->free_count(), 1u);  // kept at most one

  SlabFiller again(pool);
  again.append(std::span(bytes).first(4), blocks);
  EXPECT_EQ(pool->made(), 2u);
  EXPECT_EQ(pool->free_count(), 0u);
}

TEST(SlabPool, SlabsOutliveTheirPool) {
  std::vector<Block> blocks;
  {
    auto pool = SlabPool::create(4, 8);
    SlabFiller filler(pool);
    const std::byte bytes[3]{std::byte{1}, std::byte{2}, std::byte{3}};
    filler.append(bytes, blocks);
  }
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].bytes()[2], std::byte{3});
  blocks.clear();  // freed as usual, no pool to go back to
}

}  // namespace
}  // namespace nuvex::engine::segmented
