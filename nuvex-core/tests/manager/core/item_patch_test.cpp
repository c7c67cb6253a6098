/*
 * Checks that read_item_patch turns JSON text into an ItemPatch or refuses the text as a whole.
 * Each case pairs a text with the patch expected from it, or with none where the reader must
 * refuse. The reader checks kinds and ranges only; limits such as the cap on connections are
 * applied later, when the core uses the patch.
 */
#include "nuvex-core/manager/core/item_patch.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace nuvex::core::manager::core {
namespace {

struct PatchText {
  std::string name;
  std::string text;
  std::optional<ItemPatch> patch;  // none: refused
};
void PrintTo(const PatchText& c, std::ostream* out) { *out << c.name; }

// Takes a plain function pointer, so the lambdas passed in cannot capture. Fields the edit does
// not touch stay absent, which the comparison then checks too.
ItemPatch with(void (*edit)(ItemPatch&)) {
  ItemPatch p;
  edit(p);
  return p;
}

class ItemPatchReading : public ::testing::TestWithParam<PatchText> {};

TEST_P(ItemPatchReading, ReadsTheKeysOrRefusesTheWholePatch) {
  const PatchText& c = GetParam();
  auto read = read_item_patch(c.text);
  ASSERT_EQ(read.has_value(), c.patch.has_value()) << (read ? "read" : read.error().chain());
  if (read) {
    EXPECT_EQ(*read, *c.patch);
  } else {
    // The message is the same for each refusal; the cause is not part of it.
    EXPECT_EQ(read.error().message, "invalid patch");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ItemPatchReading,
    ::testing::Values(
        PatchText{"Empty", "{}", ItemPatch{}},
        PatchText{"UnknownKeysIgnored", R"({"status":"completed","trashed":true})", ItemPatch{}},
        PatchText{"NullPlainKeysAreAbsent", R"({"fileName":null,"url":null,"connections":null,"username":null})",
                  ItemPatch{}},
        PatchText{"NullQueueAndChecksumClear", R"({"queueId":null,"checksum":null})",
                  with([](ItemPatch& p) {
                    // The outer optional says the key was there, the inner one that its value was
                    // null. Assigning std::nullopt directly would empty the outer one and mean
                    // \"leave unchanged\".
                    p.queue_id = std::optional<std::string>();
                    p.checksum = std::optional<std::string>();
                  })},
        PatchText{"Values", R"({"fileName":"a.bin","saveDir":"/d","queueId":"q","connections":255,"speedLimit":0})",
                  with([](ItemPatch& p) {
                    p.file_name = "a.bin";
                    p.save_dir = "/d";
                    p.queue_id = std::optional<std::string>("q");
                    // The largest accepted count, with 256 refused below; it is kept as 255 here.
                    p.connections = 255;
                    p.speed_limit = 0;
                  })},
        PatchText{"DuplicateKeyRefused", R"({"speedLimit":1,"url":"https://a.test/","url":"https://b.test/"})",
                  std::nullopt},
        PatchText{"ConnectionsAbove255Refused", R"({"connections":256})", std::nullopt},
        PatchText{"NegativeLimitRefused", R"({"speedLimit":-1})", std::nullopt},
        PatchText{"WrongKindRefused", R"({"fileName":7})", std::nullopt},
        // The values in field order, trailing ones left out.
        PatchText{"EmptyArray", "[]", ItemPatch{}},
        PatchText{"ShortArray", R"(["a.bin",null,"note"])", with([](ItemPatch& p) {
                    // The null in second place leaves the folder absent, so \"note\" lands in the
                    // third field.
                    p.file_name = "a.bin";
                    p.description = "note";
                  })},
        PatchText{"NotARecord", "\"a.bin\"", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(ItemPatchReading, RelocatingIsThePresenceOfANameOrFolder) {
  EXPECT_FALSE(read_item_patch(R"({"url":"https://a.test/","fileName":null})")->relocating());
  // The reader does not know the item's current name, so even an unchanged name counts as
  // relocating.
  EXPECT_TRUE(read_item_patch(R"({"fileName":"same.bin"})")->relocating());
  EXPECT_TRUE(read_item_patch(R"({"saveDir":"/d"})")->relocating());
}

}  // namespace
}  // namespace nuvex::core::manager::core
