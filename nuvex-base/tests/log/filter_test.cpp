#include <gtest/gtest.h>

#include "nuvex-base/log/filter.hpp"

namespace nuvex::log {
namespace {

struct FilterCase {
  const char* filter;
  const char* target;
  Level level;
  bool passes;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.filter << " " << c.target; }

class FilterTable : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTable, DecidesByLongestMatchingTarget) {
  const auto& c = GetParam();
  auto f = Filter::parse(c.filter);
  ASSERT_TRUE(f.has_value()) << f.error();
  EXPECT_EQ(f->enabled(c.target, c.level), c.passes) << c.filter << " / " << c.target;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterTable,
    ::testing::Values(FilterCase{"nuvex_engine=debug,warn", "nuvex_engine::http", Level::debug, true},
                      FilterCase{"nuvex_engine=debug,warn", "nuvex_core::store", Level::info, false},
                      FilterCase{"nuvex_engine=debug,warn", "nuvex_core::store", Level::warn, true},
                      FilterCase{"nuvex_engine=debug,warn", "nuvex_engine", Level::trace, false},
                      // a directive covers whole path segments only
                      FilterCase{"nuvex_engine=debug,warn", "nuvex_engine_x", Level::debug, false},
                      FilterCase{"debug", "anything::at_all", Level::debug, true},
                      FilterCase{"a=trace,a::b=error", "a::b::c", Level::warn, false},
                      FilterCase{"a=trace,a::b=error", "a::c", Level::trace, true},
                      FilterCase{"a=off", "a", Level::error, false},
                      // no bare level: other targets at error only
                      FilterCase{"a=info", "b", Level::warn, false}));

TEST(Filter, DefaultKeepsHttpAndTorrentEnginesAtWarn) {
  auto f = Filter::default_filter();
  EXPECT_TRUE(f.enabled("nuvex_core::manager", Level::info));
  EXPECT_FALSE(f.enabled("nuvex_engine::http", Level::debug));
  EXPECT_TRUE(f.enabled("VANDU", Level::info));
  EXPECT_FALSE(f.enabled("curl", Level::info));
  EXPECT_FALSE(f.enabled("curl::connection", Level::info));
  EXPECT_TRUE(f.enabled("libtorrent", Level::warn));
  EXPECT_FALSE(f.enabled("libtorrent", Level::info));
}

TEST(Filter, RefusesMalformedDirectives) {
  for (const char* bad : {"", "loud", "a=loud", "=info", "a b=info", ","}) {
    EXPECT_FALSE(Filter::parse(bad).has_value()) << bad;
  }
}

TEST(Filter, EnvironmentFallsBackToDefaultWhenUnparsable) {
  setenv("NUVEX_LOG", "nonsense=???", 1);
  auto f = Filter::from_environment();
  EXPECT_TRUE(f.enabled("x", Level::info));
  EXPECT_FALSE(f.enabled("x", Level::debug));
  setenv("NUVEX_LOG", "debug", 1);
  EXPECT_TRUE(Filter::from_environment().enabled("x", Level::debug));
  unsetenv("NUVEX_LOG");
}

}  // namespace
}  // namespace nuvex::log
