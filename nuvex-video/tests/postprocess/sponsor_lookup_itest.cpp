// The SponsorBlock lookup of the post-processing job against the stand-in: whatever the service
// answers, the job succeeds; only the hash prefix leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "nuvex-base/log/memory_sink.hpp"
#include "support/job_pieces.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/launchers/ports.hpp"
#include "testing/sponsorblock/sponsorblock_stand_in.hpp"

namespace nuvex::video::postprocess {
namespace {

namespace fs = std::filesystem;
using testing::sponsorblock::SponsorAnswer;
using testing::sponsorblock::SponsorBlockStandIn;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kLookupVideoId = "lookup-video";
// The rows give only what follows this text. A row without a warning checks that this prefix is
// absent from the log.
constexpr std::string_view kWarning = "SponsorBlock lookup failed, continuing without: ";

enum class Service { not_found, segments, failure, not_json, closed_port };

struct LookupRow {
  const char* name;
  Service service;
  bool embed_chapters;
  std::vector<std::string> chapters;  // the titles that reach the file
  std::string warning;                // what follows kWarning; empty: no warning
};

// The row's name in test output.
void PrintTo(const LookupRow& row, std::ostream* out) { *out << row.name; }

class SponsorLookup : public ::testing::TestWithParam<LookupRow> {};

// Each row runs a complete job on the muxed file, so a failed lookup shows up as a warning and
// unchanged chapters, never as a failed job.
TEST_P(SponsorLookup, TheJobGoesOn) {
  const LookupRow& row = GetParam();
  auto pieces = test::make_pieces("sponsor-lookup");
  ASSERT_TRUE(pieces) << pieces.error();
  auto service = SponsorBlockStandIn::start();
  ASSERT_TRUE(service) << service.error();
  if (row.service == Service::segments) {
    (*service)->add_segments(kLookupVideoId, {SponsorBlockStandIn::segment(1, 2),
                                        SponsorBlockStandIn::segment(2.5, 3, "intro")});
  }
  if (row.service != Service::not_found) {
    // A video under another prefix and a category not asked for never count.
    (*service)->add_segments("another-video", {SponsorBlockStandIn::segment(0, 1)});
    (*service)->add_segments(kLookupVideoId, {SponsorBlockStandIn::segment(3, 3.5, "outro")});
  }
  if (row.service == Service::failure) (*service)->answer(SponsorAnswer::failure);
  if (row.service == Service::not_json) (*service)->answer(SponsorAnswer::not_json);
  const std::string base = row.service == Service::closed_port
                               ? "https://127.0.0.1:" + std::to_string(testing::launchers::closed_port())
                               : (*service)->base();

  PostArgs args;
  args.duration = 4;
  args.output = pieces->dir / "out.mp4";
  args.files = {PostFile{"v.f18.mp4", pieces->muxed, std::nullopt, std::nullopt, PostFileRole::muxed}};
  args.embed_chapters = row.embed_chapters;
  args.chapters = {{0, 4, "Whole"}};
  args.sponsor_query = sponsorblock::SponsorQuery{kLookupVideoId, {"sponsor", "intro"}};
  args.remove_inputs = false;
  // The capture has to exist before the job runs, or the warning would be missed.
  log::CapturedLog log;
  const auto tools = test::job_tools(base);
  const auto result = run_postprocess_job(args, tools.tools);
  ASSERT_TRUE(result) << result.error().message();

  std::vector<std::string> titles;
  const json::Value report = test::probe(args.output);
  // The chapter list may be absent from the report; titles then stays empty and the comparison
  // shows the difference.
  if (const json::Value* chapters = report.find("chapters"); chapters && chapters->as_array()) {
    for (const json::Value& chapter : *chapters->as_array()) titles.push_back(test::text_at(chapter, {"tags", "title"}));
  }
  // The file lasts 4 seconds, with segments from 1 to 2 and from 2.5 to 3. That gives five
  // chapters: 0 to 1, the sponsor, 2 to 2.5, the intro and 3 to 4. The outro from 3 to 3.5 was not
  // asked for and does not split the last one.
  EXPECT_EQ(titles, row.chapters);

  const std::string lines = ::testing::PrintToString(log.sink().lines());
  if (row.warning.empty()) {
    EXPECT_FALSE(log.contains(kWarning)) << lines;
  } else {
    EXPECT_TRUE(log.contains(std::string(kWarning) + row.warning)) << lines;
  }
  // This loop passes with no requests at all, so the count below is what proves that the lookup
  // was made. A count of one also means that a failed answer is not asked for again.
  for (const auto& request : (*service)->requests()) {
    EXPECT_EQ(request.path, "/api/skipSegments/" + testing::fixtures::sha256_hex(kLookupVideoId).substr(0, 4));
    EXPECT_THAT(request.target, Not(HasSubstr(kLookupVideoId)));
  }
  EXPECT_EQ((*service)->requests().size(), row.service == Service::closed_port ? 0u : 1u);
}

// In segments_forced_on chapter embedding is off, yet the found segments are written. The job's
// own title is left out there, so the gaps between segments have empty titles. With embedding on,
// the same gaps carry Whole, the title of the chapter they were cut from.
INSTANTIATE_TEST_SUITE_P(
    Answers, SponsorLookup,
    ::testing::Values(LookupRow{"not_found", Service::not_found, true, {"Whole"}, ""},
                      LookupRow{"segments_forced_on",
                                Service::segments,
                                false,
                                {"", "[SponsorBlock]: Sponsor", "", "[SponsorBlock]: Intermission/Intro Animation", ""},
                                ""},
                      LookupRow{"segments_among_chapters",
                                Service::segments,
                                true,
                                {"Whole", "[SponsorBlock]: Sponsor", "Whole", "[SponsorBlock]: Intermission/Intro Animation",
                                 "Whole"},
                                ""},
                      LookupRow{"failure", Service::failure, true, {"Whole"}, "HTTP status 500 for https://127.0.0.1:"},
                      LookupRow{"not_json", Service::not_json, true, {"Whole"}, "JSON error: "},
                      LookupRow{"closed_port", Service::closed_port, true, {"Whole"}, "HTTP error: "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::video::postprocess
