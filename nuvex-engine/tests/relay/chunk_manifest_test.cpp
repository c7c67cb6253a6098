/*
 * Checks how a chunk manifest is read from JSON and matched against the relay lease it claims to
 * fill. Each table case goes through two stages: manifest_from_value must accept the parsed text,
 * then staged_chunk compares it with the lease and with the chunk file's listed size. Cases that
 * fit yield a staged chunk, and its block digests survive only in some of them. Two further tests
 * cover manifest members of the wrong JSON type and the text form of a chunk key.
 */
#include <gtest/gtest.h>

#include <string>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-engine/relay/service/chunk_manifest.hpp"

namespace nuvex::engine::relay::test {
namespace {

using service::manifest_from_value;
using service::staged_chunk;

// A lease of bytes [1000, 1000 + length).
RelayLease lease_of(std::uint64_t length) {
  // The receiver ends with this function, so the lease is good for matching its range but nothing
  // can be read from its channel.
  auto [sender, receiver] = concurrency::make_bounded_channel<RelayChunkMessage>(kChunkQueueCapacity);
  RelayLease lease(std::move(sender));
  lease.start = 1000;
  lease.end = 1000 + length;
  return lease;
}

// Builds a JSON array of distinct digests, so digests(3) gives ["d0","d1","d2"] and digests(0)
// gives [].
std::string digests(std::size_t count) {
  std::string list = "[";
  for (std::size_t i = 0; i < count; ++i) list += std::string(i ? "," : "") + "\"d" + std::to_string(i) + "\"";
  return list + "]";
}

struct ManifestCase {
  const char* name;
  std::uint64_t lease_length;
  std::string manifest;
  std::uint64_t listed_size;
  // When false, staged_chunk must return nothing, and the two fields below are not looked at.
  bool staged;
  std::uint64_t block_size;
  // Empty means the chunk is still staged but without block digests.
  std::optional<std::size_t> block_count;
};

void PrintTo(const ManifestCase& c, std::ostream* os) { *os << c.name; }

class ManifestAgainstLease : public ::testing::TestWithParam<ManifestCase> {};

TEST_P(ManifestAgainstLease, StagesOnlyAMatchingChunk) {
  const ManifestCase& c = GetParam();
  auto document = json::parse(c.manifest);
  ASSERT_TRUE(document) << c.manifest;
  auto manifest = manifest_from_value(*document);
  ASSERT_TRUE(manifest);
  auto lease = lease_of(c.lease_length);
  auto staged = staged_chunk(*manifest, lease, "obj-7", c.listed_size);
  ASSERT_EQ(staged.has_value(), c.staged);
  if (!staged) return;
  EXPECT_EQ(staged->name, "obj-7");
  EXPECT_EQ(staged->sha256, "whole");
  EXPECT_EQ(staged->length, c.listed_size);
  EXPECT_EQ(staged->block_size, c.block_size);
  ASSERT_EQ(staged->blocks.has_value(), c.block_count.has_value());
  if (c.block_count) {
    EXPECT_EQ(staged->blocks->size(), *c.block_count);
  }
}

// The extra member is there to show that an unknown key does not make the manifest unreadable.
std::string manifest(std::uint64_t start, std::uint64_t length, std::uint64_t block_size, std::size_t blocks) {
  return R"({"dl":"d","id":5,"start":)" + std::to_string(start) + R"(,"length":)" + std::to_string(length) +
         R"(,"blockSize":)" + std::to_string(block_size) + R"(,"blocks":)" + digests(blocks) +
         R"(,"sha256":"whole","extra":true})";
}

// 131073 is 2 * 65536 + 1, so the last byte needs a third block and exactly three digests fit. A
// wrong digest count, or 65535-byte blocks, costs only the block list, while a wrong start, length
// or file size rejects the chunk.
const ManifestCase kManifestCases[] = {
    {"matching_with_three_blocks", 131073, manifest(1000, 131073, 65536, 3), 131073, true, 65536, 3},
    {"two_digests_for_three_blocks", 131073, manifest(1000, 131073, 65536, 2), 131073, true, 65536, std::nullopt},
    {"four_digests_for_three_blocks", 131073, manifest(1000, 131073, 65536, 4), 131073, true, 65536, std::nullopt},
    {"blocks_under_64_KiB", 131070, manifest(1000, 131070, 65535, 2), 131070, true, 65535, std::nullopt},
    {"length_one_short", 131073, manifest(1000, 131072, 65536, 2), 131073, false, 0, std::nullopt},
    {"chunk_file_one_larger", 131073, manifest(1000, 131073, 65536, 3), 131074, false, 0, std::nullopt},
    {"other_start", 131073, manifest(1001, 131073, 65536, 3), 131073, false, 0, std::nullopt},
    {"no_start", 10, R"({"dl":"d","id":5,"length":10,"sha256":"whole"})", 10, false, 0, std::nullopt},
    {"start_as_text", 10, R"({"dl":"d","id":5,"start":"1000","length":10,"sha256":"whole"})", 10, false, 0,
     std::nullopt},
    {"no_block_size", 10, R"({"dl":"d","id":5,"start":1000,"length":10,"blocks":["a"],"sha256":"whole"})", 10, true,
     0, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Manifests, ManifestAgainstLease, ::testing::ValuesIn(kManifestCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A negative id reads as 0, and array elements that are not text become empty strings in place, so
// three elements stay three. Only a document that is not an object, like [1,2], gives no manifest
// at all.
TEST(ChunkManifest, MembersOfTheWrongTypeReadAsTheirDefaults) {
  auto document = json::parse(R"({"dl":7,"id":-1,"sha256":false,"blocks":["a",3,null]})");
  ASSERT_TRUE(document);
  auto manifest = manifest_from_value(*document);
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->download_id, "");
  EXPECT_EQ(manifest->assignment_id, 0u);
  EXPECT_EQ(manifest->sha256, "");
  EXPECT_EQ(manifest->blocks, (std::vector<std::string>{"a", "", ""}));
  EXPECT_FALSE(manifest_from_value(*json::parse("[1,2]")));
}

TEST(ChunkManifest, TheChunkKeyJoinsDownloadAndAssignmentInDecimal) {
  // The id is larger than 32 bits can hold, so a narrowed id would show up here as a different
  // key.
  EXPECT_EQ(service::chunk_key("dl-3", 1767000000123), "dl-3_1767000000123");
}

}  // namespace
}  // namespace nuvex::engine::relay::test
