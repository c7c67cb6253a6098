// The web-platform-tests IDNA files: toascii.json (and IdnaTestV2.json) through the URL parser and
// the host and hostname setters.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "nuvex-base/tests/url/support/wpt_data.hpp"
#include "nuvex-base/url/url.hpp"
#include "testing/fixtures/testdata.hpp"

namespace nuvex::url {
namespace {

struct AsciiCase {
  std::string file;
  std::size_t index = 0;
  std::string input;
  std::optional<std::string> output;  // none: the host is refused
};

void PrintTo(const AsciiCase& c, std::ostream* os) {
  *os << c.file << " #" << c.index << " \"" << testing::printable(c.input) << "\"";
}

std::vector<AsciiCase> load_cases(const std::string& file) {
  std::vector<AsciiCase> cases;
  nlohmann::json data = testing::load_wpt_data(file);
  std::size_t index = 0;
  for (const auto& entry : data) {
    // An empty host cannot be given through a URL.
    if (!entry.is_object() || entry.at("input").get<std::string>().empty()) continue;
    AsciiCase c{file, index++, entry.at("input").get<std::string>(), std::nullopt};
    if (!entry.at("output").is_null()) c.output = entry.at("output").get<std::string>();
    cases.push_back(std::move(c));
  }
  return cases;
}

void check_host(const AsciiCase& c) {
  auto parsed = Url::parse("https://" + c.input + "/x");
  if (!c.output) {
    EXPECT_FALSE(parsed.has_value()) << "parsed as " << parsed->href();
  } else {
    ASSERT_TRUE(parsed.has_value()) << reason(parsed.error());
    EXPECT_EQ(parsed->host(), *c.output);
    EXPECT_EQ(parsed->hostname(), *c.output);
    EXPECT_EQ(parsed->pathname(), "/x");
    EXPECT_EQ(parsed->href(), "https://" + *c.output + "/x");
  }
  Url with_host = *Url::parse("https://x/x");
  with_host.set_host(c.input);
  EXPECT_EQ(with_host.host(), c.output.value_or("x")) << "host setter";
  Url with_hostname = *Url::parse("https://x/x");
  with_hostname.set_hostname(c.input);
  EXPECT_EQ(with_hostname.hostname(), c.output.value_or("x")) << "hostname setter";
}

TEST(WptToAscii, EveryHostIsMappedOrRefusedAsListed) {
  NUVEX_TESTDATA_OR_SKIP("wpt-url/toascii.json");
  std::vector<AsciiCase> cases = load_cases("toascii.json");
  ASSERT_GT(cases.size(), 80u);
  for (const AsciiCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    check_host(c);
  }
}

// Cases not met, with the reason.
// U+32931 and U+32B9A are CJK Extension J ideographs, added in Unicode 17.0; ICU 72 knows Unicode
// 15.0 and takes them for unassigned code points, which UTS #46 refuses.
const std::set<std::string> idna_cases_not_met = {
    "\U00032931" "20.\u97F3.\uA8661.",
    "\U00032B9A" "9\uA369\u17D3.ss",
    "\U00032B9A" "9\uA369\u17D3.SS",
};

TEST(WptIdnaTestV2, EveryHostIsMappedOrRefusedAsListed) {
  NUVEX_TESTDATA_OR_SKIP("wpt-url/IdnaTestV2.json");
  std::vector<AsciiCase> cases = load_cases("IdnaTestV2.json");
  ASSERT_GT(cases.size(), 2000u);
  std::size_t not_met = 0;
  for (const AsciiCase& c : cases) {
    if (idna_cases_not_met.contains(c.input)) {
      ++not_met;
      continue;
    }
    SCOPED_TRACE(::testing::PrintToString(c));
    check_host(c);
  }
  EXPECT_EQ(not_met, idna_cases_not_met.size());
}

}  // namespace
}  // namespace nuvex::url
