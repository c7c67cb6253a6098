/*
 * Checks the JSON form of a variant record, written straight to text and by way of a value tree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-engine/media/hls_variant.hpp"

namespace nuvex::engine::media {
namespace {

TEST(HlsVariant, WritesAllFiveKeysWithNullForUnannounced) {
  const std::vector<HlsVariant> variants{{0, "https://e/720.m3u8", 2500000, 1280, 720}, {1, "https://e/audio.m3u8", 128000, {}, {}}};
  auto text = json::write_text(variants[1]);
  ASSERT_TRUE(text);
  // Direct text keeps index, url, bandwidth, width, height in that order, and unset sizes become
  // null. The tree's text further down has its keys sorted by name.
  EXPECT_EQ(*text, R"({"index":1,"url":"https://e/audio.m3u8","bandwidth":128000,"width":null,"height":null})");
  auto tree = json::write_value(variants[0]);
  ASSERT_TRUE(tree);
  EXPECT_EQ(json::to_text(*tree), R"({"bandwidth":2500000,"height":720,"index":0,"url":"https://e/720.m3u8","width":1280})");
}

}  // namespace
}  // namespace nuvex::engine::media
