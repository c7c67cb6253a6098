// Every case of the web-platform-tests file urltestdata.json: failures must fail, every other case
// must give each listed part exactly.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "nuvex-base/tests/url/support/wpt_data.hpp"
#include "nuvex-base/url/form_urlencoded.hpp"
#include "nuvex-base/url/url.hpp"
#include "testing/fixtures/testdata.hpp"

namespace nuvex::url {
namespace {

// One entry of the file; expected keeps the whole JSON object, as which parts it lists differs
// from case to case.
struct UrlCase {
  std::size_t index = 0;
  std::string input;
  std::optional<std::string> base;
  nlohmann::json expected;
};

void PrintTo(const UrlCase& c, std::ostream* os) {
  *os << "#" << c.index << " \"" << testing::printable(c.input) << "\"";
  // The base is shown only when there is one, since the same input can appear with different
  // bases.
  if (c.base) *os << " against \"" << testing::printable(*c.base) << "\"";
}

std::vector<UrlCase> load_url_cases() {
  std::vector<UrlCase> cases;
  nlohmann::json data = testing::load_wpt_data("urltestdata.json");
  for (const auto& entry : data) {
    // Entries that are not objects are passed over.
    if (!entry.is_object()) continue;
    UrlCase c;
    // Counts the cases kept, not the entries of the file.
    c.index = cases.size();
    c.input = entry.at("input").get<std::string>();
    // A null base leaves the optional empty, and the input is then parsed on its own.
    if (!entry.at("base").is_null()) c.base = entry.at("base").get<std::string>();
    c.expected = entry;
    cases.push_back(std::move(c));
  }
  return cases;
}

void check_case(const UrlCase& c) {
  auto parsed = c.base ? Url::parse(c.input, *c.base) : Url::parse(c.input);
  // A missing "failure" key means the URL must parse.
  if (c.expected.value("failure", false)) {
    EXPECT_FALSE(parsed.has_value()) << "parsed as " << parsed->href();
    return;
  }
  // Fatal, because the comparisons below read the parsed URL.
  ASSERT_TRUE(parsed.has_value()) << "failed with " << reason(parsed.error());
  const Url& url = *parsed;
  // Compares a part only if the case lists it, so an entry without "origin", for example, leaves
  // the origin unchecked.
  auto expect_part = [&](const char* key, const std::string& actual) {
    if (c.expected.contains(key)) {
      EXPECT_EQ(actual, c.expected.at(key).get<std::string>()) << key;
    }
  };
  expect_part("href", url.href());
  expect_part("origin", url.origin());
  expect_part("protocol", url.protocol());
  expect_part("username", url.username());
  expect_part("password", url.password());
  expect_part("host", url.host());
  expect_part("hostname", url.hostname());
  expect_part("port", url.port());
  expect_part("pathname", url.pathname());
  expect_part("search", url.search());
  expect_part("hash", url.hash());
  // The expected text is a serialized list, so the query is split into pairs and written out
  // again. A URL without a query counts as having an empty one.
  if (c.expected.contains("searchParams")) {
    EXPECT_EQ(serialize_form_urlencoded(parse_form_urlencoded(url.query().value_or(""))),
              c.expected.at("searchParams").get<std::string>());
  }
  // The serialization parses back to itself.
  auto again = Url::parse(url.href());
  ASSERT_TRUE(again.has_value()) << reason(again.error());
  // Catches a serialization that parses but means another URL, such as one whose path would be
  // read as a host.
  EXPECT_EQ(again->href(), url.href());
}

TEST(WptUrlTestData, EveryCaseParsesAsListed) {
  NUVEX_TESTDATA_OR_SKIP("wpt-url/urltestdata.json");
  std::vector<UrlCase> cases = load_url_cases();
  // Makes sure a shortened or mostly unusable file does not pass for a full run.
  ASSERT_GT(cases.size(), 800u);
  for (const UrlCase& c : cases) {
    // Adds the index, input and base to any failure inside check_case, whose own messages do not
    // name the case.
    SCOPED_TRACE(::testing::PrintToString(c));
    check_case(c);
  }
}

}  // namespace
}  // namespace nuvex::url
