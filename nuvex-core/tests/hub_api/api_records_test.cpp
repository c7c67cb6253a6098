/*
 * Checks how answers of the Hugging Face API become records: which malformed answers are refused
 * as a whole, which gaps are filled with defaults, and how the loosely typed gated value turns
 * into a yes or no.
 */
#include <gtest/gtest.h>

#include <string>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-core/hub_api/api_records.hpp"

namespace nuvex::core::hub {
namespace {

TEST(HubAnswerReading, PrivateNullMakesTheAnswerUnreadable) {
  // The private flag may be missing but not null, unlike the optional members tested below.
  EXPECT_FALSE(json::read_text<ApiRepo>(R"({"id":"a/b","private":null})").has_value());
  EXPECT_FALSE(json::read_text<ApiRepo>(R"({"id":"a/b","id":"c/d"})").has_value()) << "a repeated key";
  EXPECT_FALSE(json::read_text<ApiRepo>(R"({"id":5})").has_value()) << "a number for a text";
  EXPECT_FALSE(json::read_text<ApiRepo>(R"({"downloads":-1})").has_value()) << "a negative count";
  EXPECT_FALSE(json::read_text<ApiRepo>(R"({} x)").has_value()) << "trailing text";
}

TEST(HubAnswerReading, OptionalNullsAndMissingKeysTakeTheirDefaults) {
  // The nested cardData and the unknown key "extra" must not stop the reading, since an answer may
  // hold more than the record needs.
  auto repo = json::read_text<ApiRepo>(
      R"({"downloads":null,"cardData":{"a":[1,{"b":null}]},"extra":[true],)"
      R"("siblings":[{"size":3},{"rfilename":"x.bin","lfs":null},{"rfilename":"y","lfs":{"sha256":null}}]})");
  ASSERT_TRUE(repo.has_value()) << repo.error().message();
  EXPECT_EQ(repo->id, "");
  EXPECT_EQ(repo->sha, "");
  EXPECT_FALSE(repo->is_private);
  EXPECT_EQ(repo->downloads, std::nullopt);
  EXPECT_TRUE(repo->gated.is_null());
  ASSERT_EQ(repo->siblings.size(), 3u);
  EXPECT_EQ(repo->siblings[0].rfilename, "");
  EXPECT_EQ(repo->siblings[0].size, 3u);
  EXPECT_EQ(repo->siblings[1].lfs, std::nullopt);
  // An lfs object with a null hash is still present and only lacks the hash, whereas a null lfs
  // above leaves no object at all.
  ASSERT_TRUE(repo->siblings[2].lfs.has_value());
  EXPECT_EQ(repo->siblings[2].lfs->sha256, std::nullopt);
}

// Only null and false mean not gated. Any other value counts as gated, even 0, an empty list or an
// empty object, so this is not the usual test for truth.
TEST(HubAnswerReading, GatedFlag) {
  struct Row {
    const char* text;
    bool gated;
  };
  for (const Row& row : {Row{"null", false}, Row{"false", false}, Row{"true", true}, Row{"\"auto\"", true},
                         Row{"1", true}, Row{"0", true}, Row{"[]", true}, Row{"{}", true}}) {
    auto value = json::parse(row.text);
    ASSERT_TRUE(value.has_value()) << row.text;
    EXPECT_EQ(gated_flag(*value), row.gated) << row.text;
  }
  // A missing key leaves the value null and therefore reads as not gated.
  auto missing = json::read_text<ApiHit>(R"({"id":"a/b"})");
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(gated_flag(missing->gated));
}

}  // namespace
}  // namespace nuvex::core::hub
