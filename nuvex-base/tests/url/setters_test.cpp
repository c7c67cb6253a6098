// The web-platform-tests file setters_tests.json: every setter of the URL interface.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "nuvex-base/tests/url/support/wpt_data.hpp"
#include "nuvex-base/url/url.hpp"
#include "testing/fixtures/testdata.hpp"

namespace nuvex::url {
namespace {

struct SetterCase {
  std::string attribute;
  std::size_t index = 0;
  std::string href;
  std::string new_value;
  // An object from part names to the values they must have after the setter has run.
  nlohmann::json expected;
};

void PrintTo(const SetterCase& c, std::ostream* os) {
  *os << c.attribute << " #" << c.index << " \"" << testing::printable(c.href) << "\" <- \""
      << testing::printable(c.new_value) << "\"";
}

std::vector<SetterCase> load_setter_cases() {
  std::vector<SetterCase> cases;
  nlohmann::json data = testing::load_wpt_data("setters_tests.json");
  for (const auto& [attribute, list] : data.items()) {
    // This key of the top-level object holds remarks, not a list of cases.
    if (attribute == "comment") continue;
    // Numbering starts again for each attribute, so a case is identified by attribute and index
    // together.
    std::size_t index = 0;
    for (const auto& entry : list) {
      cases.push_back(SetterCase{attribute, index++, entry.at("href").get<std::string>(),
                                 entry.at("new_value").get<std::string>(), entry.at("expected")});
    }
  }
  return cases;
}

void apply_setter(Url& url, const std::string& attribute, const std::string& value) {
  // The result is dropped on purpose: whether the new href was taken or refused shows in the parts
  // compared afterwards.
  if (attribute == "href") (void)url.set_href(value);
  else if (attribute == "protocol") url.set_protocol(value);
  else if (attribute == "username") url.set_username(value);
  else if (attribute == "password") url.set_password(value);
  else if (attribute == "host") url.set_host(value);
  else if (attribute == "hostname") url.set_hostname(value);
  else if (attribute == "port") url.set_port(value);
  else if (attribute == "pathname") url.set_pathname(value);
  else if (attribute == "search") url.set_search(value);
  else if (attribute == "hash") url.set_hash(value);
  else FAIL() << "no setter for " << attribute;
}

// Maps the part names used in the file to the getters. The map is built once, on first use, and a
// name it does not hold makes at() throw std::out_of_range.
std::string get_part(const Url& url, const std::string& key) {
  static const std::map<std::string, std::function<std::string(const Url&)>> getters = {
      {"href", &Url::href},         {"origin", &Url::origin},     {"protocol", &Url::protocol},
      {"username", &Url::username}, {"password", &Url::password}, {"host", &Url::host},
      {"hostname", &Url::hostname}, {"port", &Url::port},         {"pathname", &Url::pathname},
      {"search", &Url::search},     {"hash", &Url::hash},
  };
  return getters.at(key)(url);
}

// Parses the starting URL, applies one setter and compares the parts the case lists; parts it does
// not list go unchecked.
void check_case(const SetterCase& c) {
  auto parsed = Url::parse(c.href);
  // Stops just this case; the caller's loop continues with the next one.
  ASSERT_TRUE(parsed.has_value()) << reason(parsed.error());
  Url url = *parsed;
  apply_setter(url, c.attribute, c.new_value);
  for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(get_part(url, key), value.get<std::string>()) << key;
}

// One test per attribute of the file.
class WptSetters : public ::testing::TestWithParam<std::string> {};

TEST_P(WptSetters, GiveTheListedParts) {
  NUVEX_TESTDATA_OR_SKIP("wpt-url/setters_tests.json");
  // Loaded on first use and shared by the tests of the other attributes. It has to come after the
  // skip check, since loading a missing file throws.
  static const std::vector<SetterCase> all = load_setter_cases();
  std::size_t checked = 0;
  for (const SetterCase& c : all) {
    // The list holds the cases of every attribute, and each test picks out its own.
    if (c.attribute != GetParam()) continue;
    SCOPED_TRACE(::testing::PrintToString(c));
    check_case(c);
    ++checked;
  }
  // Fails when the file has no cases for the attribute, which would otherwise look like success.
  EXPECT_GT(checked, 0u);
}

// An attribute of the file is tested only if it is named here; cases of other attributes are
// loaded but match no test. The attribute also becomes the end of the test name, so it must
// consist of characters GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(Attribute, WptSetters,
                         ::testing::Values("href", "protocol", "username", "password", "host", "hostname", "port",
                                           "pathname", "search", "hash"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace nuvex::url
