/*
 * Checks the SponsorBlock steps that need no network: building the query URL, parsing the answer,
 * labelling categories and merging segments into a video's chapters. Parsed segments are the
 * values that the label and merge functions consume, here written out by hand so that each step is
 * tested alone. The merge cases run as one parameterized test over a table, comparing the whole
 * chapter list each time.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "nuvex-video/sponsorblock/sponsor_chapters.hpp"
#include "nuvex-video/sponsorblock/sponsor_query.hpp"
#include "nuvex-video/sponsorblock/sponsor_segments.hpp"

namespace nuvex::video::sponsorblock {
namespace {

using records::Chapter;

TEST(SponsorQuery, DefaultCategoriesAndThePrefixOfTheIdsHash) {
  // Both trailing slashes of the base are removed before the path is joined. The path carries four
  // hex digits of the id's SHA-256 instead of the id, so an answer may cover several videos.
  const std::string url = query_sponsor_segments("https://sponsor.example//", "dQw4w9WgXcQ", SponsorQuery{}.categories);
  EXPECT_TRUE(url.ends_with("?categories=%5B%22sponsor%22%2C%22selfpromo%22%2C%22interaction%22%5D&actionTypes=%5B%22skip%22%2C%22mute%22%5D"))
      << url;
  // sha256("dQw4w9WgXcQ") begins with "5f6b".
  EXPECT_TRUE(url.starts_with("https://sponsor.example/api/skipSegments/5f6b?")) << url;
}

TEST(SponsorQuery, FormEncodingKeepsOnlyTheUnreservedFew) {
  // The categories are written as a JSON array and then form-encoded: a space becomes +, the tilde
  // becomes %7E, and * - . _ stay as they are. An empty category still takes its place as "".
  const std::string url = query_sponsor_segments("https://s", "x", {"a b~*-._", ""});
  EXPECT_NE(url.find("categories=%5B%22a+b%7E*-._%22%2C%22%22%5D&"), std::string::npos) << url;
  EXPECT_NE(query_sponsor_segments("https://s", "x", {}).find("categories=%5B%5D&"), std::string::npos);
}

TEST(SponsorResponse, OnlyTheRequestedVideoUnderTheSharedPrefix) {
  // Ids are compared with case, so "other" and "WANTED" are dropped. Within "wanted", a range is
  // skipped when it has one number, no length, a negative start or a start that is text. A missing
  // category reads as sponsor and a missing action as skip. Sorting is by start, and the two
  // segments at 10 keep their response order, 10 to 20 before 10 to 15.
  const auto segments = parse_sponsor_response(
      R"([{"videoID":"other","segments":[{"segment":[1,2],"category":"intro"}]},
          {"videoID":"wanted","segments":[{"segment":[30,40],"category":"selfpromo","actionType":"mute"},
                                          {"segment":[10,20],"UUID":"u"},{"segment":[5]},{"segment":[12,12]},
                                          {"segment":[-1,5]},{"segment":["a",5]},{"segment":[10,15],"category":"filler"}]},
          {"videoID":"WANTED","segments":[{"segment":[0,1]}]}])",
      "wanted");
  ASSERT_TRUE(segments);
  const std::vector<SponsorSegment> expected{{"sponsor", "skip", 10, 20}, {"filler", "skip", 10, 15},
                                             {"selfpromo", "mute", 30, 40}};
  EXPECT_EQ(*segments, expected);
}

TEST(SponsorResponse, BareArraysAndOtherShapes) {
  // Elements without a video id are read as segments themselves. The 7 is skipped, while
  // "segments":"x" is no array and so does not stop its element from being read as a plain
  // segment.
  EXPECT_EQ(parse_sponsor_response(R"([{"segment":[1.5,2]},7,{"segments":"x","segment":[3,4]}])", "v").value(),
            (std::vector<SponsorSegment>{{"sponsor", "skip", 1.5, 2}, {"sponsor", "skip", 3, 4}}));
  // Valid JSON of another shape gives no segments; text that is not JSON is an error.
  EXPECT_TRUE(parse_sponsor_response(R"({"segment":[1,2]})", "v").value().empty());
  const auto broken = parse_sponsor_response("<html>", "v");
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().message().starts_with("JSON error: ")) << broken.error().message();
}

TEST(SponsorLabels, TableAndUnknownIds) {
  EXPECT_EQ(sponsor_category_label("selfpromo"), "Unpaid/Self Promotion");
  EXPECT_EQ(sponsor_category_label("music_offtopic"), "Non-Music Section");
  // The table is matched with case, so "Sponsor" is an unknown id that is returned unchanged and
  // merely looks like the label.
  EXPECT_EQ(sponsor_category_label("Sponsor"), "Sponsor");
  EXPECT_EQ(sponsor_category_label("xyz"), "xyz");
  const std::vector<SponsorSegment> segments{{"sponsor", "skip", 0, 10}, {"intro", "skip", 5, 10}};
  // A segment covers its start but not its end: at 5 both apply, at 10 neither does.
  EXPECT_EQ(segment_labels_at(segments, 5), (std::vector<std::string>{"Sponsor", "Intermission/Intro Animation"}));
  EXPECT_TRUE(segment_labels_at(segments, 10).empty());
}

struct MergeCase {
  const char* name;
  std::vector<Chapter> chapters;
  std::vector<SponsorSegment> segments;
  // Without a duration the chapter list ends at the last chapter or segment.
  std::optional<double> duration;
  std::vector<Chapter> expected;
};

// The row's name in test output.
void PrintTo(const MergeCase& row, std::ostream* out) { *out << row.name; }

SponsorSegment sponsor(double start, double end, std::string category = "sponsor") {
  return {std::move(category), "skip", start, end};
}

const std::string kSponsor = "[SponsorBlock]: Sponsor";

class MergeChapters : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeChapters, Result) {
  EXPECT_EQ(merge_sponsor_chapters(GetParam().chapters, GetParam().segments, GetParam().duration), GetParam().expected);
}

// Chapters are cut at the segment boundaries, each span takes the labels active in it, and equal
// neighbours are joined. For 10 to 20 and 15 to 25 in a 30 second video the cuts are 0, 10, 15,
// 20, 25 and 30. Cuts at 20 and 20.0005 count as one. In the last case 2 to 4, 4 to 6 and 6 to 8
// all read Sponsor, named once even where two overlap, and become 2 to 8. With no segments the
// chapters come back untouched, even out of order.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeChapters,
    ::testing::Values(
        MergeCase{"no_segments_unchanged", {{5, 1, "odd"}}, {}, 100, {{5, 1, "odd"}}},
        MergeCase{"one_segment", {}, {sponsor(30, 60)}, 100, {{0, 30, ""}, {30, 60, kSponsor}, {60, 100, ""}}},
        MergeCase{"overlapping_categories",
                  {},
                  {sponsor(10, 20), sponsor(15, 25, "selfpromo")},
                  30,
                  {{0, 10, ""},
                   {10, 15, kSponsor},
                   {15, 20, "[SponsorBlock]: Sponsor, Unpaid/Self Promotion"},
                   {20, 25, "[SponsorBlock]: Unpaid/Self Promotion"},
                   {25, 30, ""}}},
        MergeCase{"neighbours_join", {}, {sponsor(10, 20), sponsor(20, 30)}, std::nullopt, {{0, 10, ""}, {10, 30, kSponsor}}},
        MergeCase{"boundaries_within_a_millisecond_collapse",
                  {},
                  {sponsor(10, 20), sponsor(20.0005, 30)},
                  std::nullopt,
                  {{0, 10, ""}, {10, 30, kSponsor}}},
        MergeCase{"chapter_split_around_a_segment",
                  {{0, 50, "Intro"}},
                  {sponsor(40, 45)},
                  std::nullopt,
                  {{0, 40, "Intro"}, {40, 45, kSponsor}, {45, 50, "Intro"}}},
        MergeCase{"segment_past_the_duration", {}, {sponsor(95, 105)}, 100, {{0, 95, ""}, {95, 105, kSponsor}}},
        MergeCase{"unknown_category", {}, {sponsor(0, 5, "xyz")}, 5, {{0, 5, "[SponsorBlock]: xyz"}}},
        MergeCase{"equal_labels_once",
                  {{0, 10, "A"}, {10, 20, "B"}},
                  {sponsor(2, 8), sponsor(4, 6)},
                  std::nullopt,
                  {{0, 2, "A"}, {2, 8, kSponsor}, {8, 10, "A"}, {10, 20, "B"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::video::sponsorblock
