// lookup_sponsor_segments against the SponsorBlock stand-in.
#include <gtest/gtest.h>

#include "nuvex-video/releases/tool_clients.hpp"
#include "nuvex-video/sponsorblock/sponsor_lookup.hpp"
#include "testing/sponsorblock/sponsorblock_stand_in.hpp"

namespace nuvex::video::sponsorblock {
namespace {

using testing::sponsorblock::SponsorBlockStandIn;

engine::http::HttpClient client_trusting(const std::optional<std::filesystem::path>& ca) {
  releases::ToolSources sources;
  sources.ca_file = ca;
  return releases::tools_http_client(std::nullopt, true, sources).value();
}

TEST(SponsorLookup, ReadsTheRequestedVideosSegmentsInTheAskedCategories) {
  auto service = SponsorBlockStandIn::start();
  ASSERT_TRUE(service) << service.error();
  (*service)->add_segments("abc", {SponsorBlockStandIn::segment(20, 30, "selfpromo"), SponsorBlockStandIn::segment(5, 9),
                                   SponsorBlockStandIn::segment(1, 2, "outro"),
                                   SponsorBlockStandIn::segment(3, 4, "sponsor", "full")});
  // Two of the four segments come back. The outro was not asked for, and the sponsor entry at 3 to
  // 4 is marked "full" rather than "skip". The result is ordered by start, so 5 precedes 20
  // although it was added later.
  const auto segments = lookup_sponsor_segments(client_trusting((*service)->ca_file()), (*service)->base(),
                                                SponsorQuery{"abc", {"sponsor", "selfpromo"}});
  ASSERT_TRUE(segments) << segments.error().message();
  EXPECT_EQ(*segments, (std::vector<SponsorSegment>{{"sponsor", "skip", 5, 9}, {"selfpromo", "skip", 20, 30}}));
  // A known video with nothing in the asked category is answered with 404, which the lookup
  // reports as an empty list and not as an error.
  const auto none = lookup_sponsor_segments(client_trusting((*service)->ca_file()), (*service)->base(),
                                            SponsorQuery{"abc", {"intro"}});
  ASSERT_TRUE(none) << none.error().message();
  EXPECT_TRUE(none->empty());
  EXPECT_EQ((*service)->requests().back().status, 404);
}

TEST(SponsorLookup, AServiceWhoseCertificateIsNotTrustedIsNotAsked) {
  auto service = SponsorBlockStandIn::start();
  ASSERT_TRUE(service) << service.error();
  const auto refused =
      lookup_sponsor_segments(client_trusting(std::nullopt), (*service)->base(), SponsorQuery{"abc", {"sponsor"}});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is<errors::VideoError::Http>()) << refused.error().message();
  EXPECT_TRUE((*service)->requests().empty());
}

}  // namespace
}  // namespace nuvex::video::sponsorblock
