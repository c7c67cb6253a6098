// A SponsorBlock service that never answers: the job waits out the client's 60 s read time-out,
// warns and goes on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "nuvex-base/log/memory_sink.hpp"
#include "support/job_pieces.hpp"
#include "testing/sponsorblock/sponsorblock_stand_in.hpp"

namespace nuvex::video::postprocess {
namespace {

using testing::sponsorblock::SponsorAnswer;
using testing::sponsorblock::SponsorBlockStandIn;

TEST(SponsorLookupHeld, WarnsAfterTheReadTimeOutAndFinishesTheFile) {
  auto pieces = test::make_pieces("sponsor-held");
  ASSERT_TRUE(pieces) << pieces.error();
  auto service = SponsorBlockStandIn::start();
  ASSERT_TRUE(service) << service.error();
  (*service)->add_segments("held-video", {SponsorBlockStandIn::segment(1, 2)});
  (*service)->answer(SponsorAnswer::held);

  PostArgs args;
  args.output = pieces->dir / "out.mp4";
  args.files = {PostFile{"v.f18.mp4", pieces->muxed, std::nullopt, std::nullopt, PostFileRole::muxed}};
  args.sponsor_query = sponsorblock::SponsorQuery{"held-video", {"sponsor"}};
  args.remove_inputs = false;
  log::CapturedLog log;
  const auto tools = test::job_tools((*service)->base());
  const auto result = run_postprocess_job(args, tools.tools);
  (*service)->release_held();
  // The held request is released before this check, because a failed ASSERT leaves the test at
  // once and would skip the release.
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_TRUE(log.contains("SponsorBlock lookup failed, continuing without: HTTP error: "))
      << ::testing::PrintToString(log.sink().lines());
  EXPECT_TRUE(std::filesystem::is_regular_file(args.output));
  // A single request means that the time-out is not followed by another try, which would double
  // the wait.
  EXPECT_EQ((*service)->requests().size(), 1u);
}

}  // namespace
}  // namespace nuvex::video::postprocess
