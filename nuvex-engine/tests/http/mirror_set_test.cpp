/*
 * Exercises the choice of a download source per worker and the rules for updating the source list.
 * A set is built from a primary address, an optional final address and mirrors; mirrors join the
 * rotation once verified and leave it for a while when rejected. A hand-driven clock makes that
 * time span testable without sleeping. The last tests check which URLs count as belonging to the
 * listed sources, judged by origin.
 */
#include <gtest/gtest.h>

#include "nuvex-engine/http/mirror_set.hpp"

namespace nuvex::engine::http {
namespace {

using namespace std::chrono_literals;

// The callback captures `this`, so the clock must outlive the set that uses it and must not be
// moved; changing `now` is visible at the set's next reading.
struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  MirrorSet::Clock fn() {
    return [this] { return now; };
  }
};

std::vector<std::string> picks(const MirrorSet& r, std::uint32_t workers) {
  std::vector<std::string> out;
  for (std::uint32_t w = 0; w < workers; ++w) out.push_back(r.pick(w).url);
  return out;
}

TEST(MirrorSet, SpreadsWorkersOverPrimaryAndUsableMirrors) {
  FakeClock clock;
  MirrorSet r("https://p/f", std::nullopt, {"https://m1/f", "https://m2/f", "https://m3/f"}, clock.fn());
  // Unverified mirrors are never picked.
  EXPECT_EQ(picks(r, 3), (std::vector<std::string>{"https://p/f", "https://p/f", "https://p/f"}));
  r.mark_verified(0, std::nullopt);
  r.mark_verified(1, std::nullopt);
  // The usable list is now primary, m1, m2 and the worker number wraps around it: worker 4 gives 4
  // mod 3 = 1, hence m1. m3 is still unverified and stays out.
  EXPECT_EQ(picks(r, 6), (std::vector<std::string>{"https://p/f", "https://m1/f", "https://m2/f", "https://p/f",
                                                   "https://m1/f", "https://m2/f"}));
  r.reject_mirror(SourceId::mirror(0));
  // Without m1 the list has two entries, so worker 1 moves to m2 and worker 2 wraps to the
  // primary.
  EXPECT_EQ(picks(r, 4), (std::vector<std::string>{"https://p/f", "https://m2/f", "https://p/f", "https://m2/f"}));
  clock.now += 59s;
  EXPECT_EQ(r.pick(1).url, "https://m2/f");
  // This completes 60 seconds since the rejection, and m1 returns to its old place without a new
  // verification; at 59 seconds it was still left out.
  clock.now += 1s;
  EXPECT_EQ(picks(r, 3), (std::vector<std::string>{"https://p/f", "https://m1/f", "https://m2/f"}));
  // Mirror ids count from zero and leave out the primary, so m2 has id 1 although worker 2 gets
  // it.
  EXPECT_EQ(r.pick(2).source, SourceId::mirror(1));
}

TEST(MirrorSet, PicksRememberedFinalAddresses) {
  MirrorSet r("https://p/f", std::string("https://cdn/f"), {"https://m/f"});
  EXPECT_EQ(r.pick(0), (SourcePick{SourceId::primary(), "https://cdn/f", true}));
  r.mark_verified(0, std::string("https://m2/f"));
  EXPECT_EQ(r.pick(1), (SourcePick{SourceId::mirror(0), "https://m2/f", true}));
  // Forgetting the final address falls back to the source's own address, and the flag in the pick
  // turns false with it.
  r.forget_final_url(SourceId::primary());
  EXPECT_EQ(r.pick(0), (SourcePick{SourceId::primary(), "https://p/f", false}));
}

TEST(MirrorSet, FinalAddressUpdatesFollowTheirRules) {
  MirrorSet r("https://p/f", std::nullopt, {"https://m/f"});
  r.remember_final_url(SourceId::primary(), "https://cdn/f");
  r.remember_final_url(SourceId::primary(), "https://p/f");  // own address: the earlier one stays
  EXPECT_EQ(r.primary_final_url(), "https://cdn/f");
  r.remember_final_url(SourceId::mirror(5), "https://x/");  // outside the list: nothing
  r.reject_mirror(SourceId::primary());
  r.reject_mirror(SourceId::mirror(7));
  r.mark_verified(0, std::string("https://m/f"));  // equal to its own address: cleared
  EXPECT_EQ(r.mirrors()[0].final_url, std::nullopt);
  // Dropping the redundant address does not undo the verification.
  EXPECT_TRUE(r.mirrors()[0].verified);
  // A new primary does not inherit the old final address, and one equal to its own address is not
  // stored.
  r.replace_primary("https://q/f", std::string("https://q/f"));
  EXPECT_EQ(r.primary_url(), "https://q/f");
  EXPECT_EQ(r.primary_final_url(), std::nullopt);
  r.replace_primary("https://q2/f", std::string("https://cdn2/f"));
  EXPECT_EQ(r.primary_final_url(), "https://cdn2/f");
  EXPECT_EQ(r.mirror_urls(), std::vector<std::string>{"https://m/f"});
}

struct OwnCase {
  const char* label;
  const char* url;
  bool own;
};
void PrintTo(const OwnCase& c, std::ostream* os) { *os << c.label; }

class IsOwnSource : public ::testing::TestWithParam<OwnCase> {};

TEST_P(IsOwnSource, ComparesOrigins) {
  MirrorSet r("https://Files.example:443/a/b.zip", std::string("https://cdn.example/b.zip"),
                   {"http://mirror.example:8080/b.zip"});
  const auto& c = GetParam();
  EXPECT_EQ(r.is_own_source(c.url), c.own) << c.url;
}

// `redirect_target` is refused even though the set holds that very address as the primary's final
// one; only listed addresses give an origin. `mirror_without_port` means port 80, not 8080.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsOwnSource,
    ::testing::Values(OwnCase{"same_origin_other_path", "https://files.example/other?q=1", true},
                      OwnCase{"explicit_default_port", "https://files.example:443/x", true},
                      OwnCase{"http_instead_of_https", "http://files.example/a/b.zip", false},
                      OwnCase{"other_port", "https://files.example:8443/a", false},
                      OwnCase{"redirect_target", "https://cdn.example/b.zip", false},
                      OwnCase{"mirror_origin", "http://mirror.example:8080/z", true},
                      OwnCase{"mirror_without_port", "http://mirror.example/z", false},
                      OwnCase{"other_host", "https://evil.example/a/b.zip", false},
                      OwnCase{"not_a_url", "files.example", false}));

// `data:` and `file:` URLs have no scheme, host and port to compare, so even an identical string
// does not match. `ftp:` has such an origin, with 21 as its default port.
TEST(IsOwnSource, UrlsWithoutTupleOriginsMatchNothing) {
  MirrorSet r("data:text/plain,x", std::nullopt, {"file:///tmp/x"});
  EXPECT_FALSE(r.is_own_source("data:text/plain,x"));
  EXPECT_FALSE(r.is_own_source("file:///tmp/x"));
  MirrorSet ftp("ftp://h/x", std::nullopt, {});
  EXPECT_TRUE(ftp.is_own_source("ftp://h:21/y"));
}

}  // namespace
}  // namespace nuvex::engine::http
