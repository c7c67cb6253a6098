// The strict form of domain to ASCII checks DNS lengths: the conformance file
// verifydnslength_tests.json, run on the hosts of its URLs.
#include <gtest/gtest.h>

#include <string>

#include "nuvex-base/tests/url/support/wpt_data.hpp"
#include "nuvex-base/url/idna.hpp"
#include "nuvex-base/url/url.hpp"
#include "testing/fixtures/testdata.hpp"

namespace nuvex::url {
namespace {

TEST(StrictDomainToAscii, RefusesLabelsAndNamesBeyondDnsLimits) {
  NUVEX_TESTDATA_OR_SKIP("wpt-url/verifydnslength_tests.json");
  std::size_t checked = 0;
  // The URL parser is used just to get at the host. The strict call therefore sees a name already
  // mapped to ASCII, and what it adds is the checks under test.
  for (const auto& entry : testing::load_wpt_data("verifydnslength_tests.json")) {
    if (!entry.is_object()) continue;
    std::string input = entry.at("input").get<std::string>();
    SCOPED_TRACE(testing::printable(input));
    auto url = Url::parse(input);
    ASSERT_TRUE(url.has_value()) << "the lenient parser takes every host of the file";
    auto strict = domain_to_ascii(url->hostname(), true);
    EXPECT_EQ(!strict.has_value(), entry.at("failure").get<bool>());
    ++checked;
  }
  // Guards against a pass without any checks, should the file hold no usable entries.
  EXPECT_GT(checked, 10u);
}

// Under STD3 a label holds letters, digits and hyphens, so the underscore is refused. "-x.example"
// passes with false, which shows that the flag alone decides.
TEST(StrictDomainToAscii, AppliesTheStd3AndHyphenRules) {
  EXPECT_EQ(*domain_to_ascii("Example.COM", true), "example.com");
  EXPECT_FALSE(domain_to_ascii("-x.example", true).has_value());
  EXPECT_FALSE(domain_to_ascii("a_b.example", true).has_value());
  EXPECT_TRUE(domain_to_ascii("-x.example", false).has_value());
}

}  // namespace
}  // namespace nuvex::url
