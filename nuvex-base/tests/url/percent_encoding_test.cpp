// The web-platform-tests file percent-encoding.json, and the percent-encoding helpers.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "nuvex-base/tests/url/support/wpt_data.hpp"
#include "nuvex-base/url/form_urlencoded.hpp"
#include "nuvex-base/url/percent_encoding.hpp"
#include "nuvex-base/url/url.hpp"
#include "testing/fixtures/testdata.hpp"

namespace nuvex::url {
namespace {

// One input with the text expected for it in both the query and the fragment.
struct EncodingCase {
  std::size_t index = 0;
  std::string input;
  std::string utf8_output;
};

void PrintTo(const EncodingCase& c, std::ostream* os) {
  *os << "#" << c.index << " \"" << testing::printable(c.input) << "\"";
}

// Only the UTF-8 outputs apply: queries are always encoded as UTF-8 here, since there is no
// document in a legacy encoding whose encoding a query could take. The outputs listed for
// big5, euc-kr, iso-2022-jp, windows-1252 and other encodings are therefore not checked.
std::vector<EncodingCase> load_cases() {
  std::vector<EncodingCase> cases;
  for (const auto& entry : testing::load_wpt_data("percent-encoding.json")) {
    // Entries that are not objects carry no case and are passed over.
    if (!entry.is_object()) continue;
    // The index is the count of cases kept so far, so it can be lower than the position in the
    // file when entries were skipped.
    cases.push_back(EncodingCase{cases.size(), entry.at("input").get<std::string>(),
                                 entry.at("output").at("utf-8").get<std::string>()});
  }
  return cases;
}

// Declared ahead because the test below calls it before its definition.
void check_case(const EncodingCase& c);

TEST(WptPercentEncoding, QueryAndFragmentAreEncodedAsUtf8) {
  NUVEX_TESTDATA_OR_SKIP("wpt-url/percent-encoding.json");
  std::vector<EncodingCase> cases = load_cases();
  // Without this a file with no usable entries would let the loop pass having checked nothing.
  ASSERT_GT(cases.size(), 3u);
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    check_case(c);
  }
}

void check_case(const EncodingCase& c) {
  // The input goes in twice, so one parse covers both parts. An input holding "#" would end the
  // query early and break the comparison.
  auto url = Url::parse("https://doesnotmatter.invalid/?" + c.input + "#" + c.input);
  // A fatal failure leaves this function, not the calling test, so the loop still goes on to the
  // next case.
  ASSERT_TRUE(url.has_value()) << reason(url.error());
  EXPECT_EQ(url->search(), "?" + c.utf8_output);
  EXPECT_EQ(url->hash(), "#" + c.utf8_output);
}

TEST(PercentDecode, DecodesValidEscapesAndKeepsTheRest) {
  EXPECT_EQ(percent_decode("a%20b%2Fc"), "a b/c");
  EXPECT_EQ(percent_decode("%"), "%");
  // An escape needs two hex digits; a shorter one at the end stays as text.
  EXPECT_EQ(percent_decode("%4"), "%4");
  // The bad escape is kept and decoding resumes after it, so %41 still becomes "A".
  EXPECT_EQ(percent_decode("%zz%41"), "%zzA");
  EXPECT_EQ(percent_decode("%e2%80%a0"), "\u2020");
}

TEST(PercentEncode, SetsNestAsTheStandardDefines) {
  EXPECT_EQ(percent_encode("a b\"#<>?`{}^", EncodeSet::path), "a%20b%22%23%3C%3E%3F%60%7B%7D%5E");
  // The same input as above: "?", "`", "{", "}" and "^" are escaped in a path but stay in a query.
  EXPECT_EQ(percent_encode("a b\"#<>?`{}^", EncodeSet::query), "a%20b%22%23%3C%3E?`{}^");
  // The apostrophe is what this set is checked for.
  EXPECT_EQ(percent_encode("'", EncodeSet::special_query), "%27");
  EXPECT_EQ(percent_encode("/:;=@[\\]|", EncodeSet::userinfo), "%2F%3A%3B%3D%40%5B%5C%5D%7C");
  EXPECT_EQ(percent_encode("$%&+,", EncodeSet::component), "%24%25%26%2B%2C");
  EXPECT_EQ(percent_encode("!'()~", EncodeSet::form_urlencoded), "%21%27%28%29%7E");
  EXPECT_EQ(percent_encode("\x7F\xC3\xA9", EncodeSet::c0_control), "%7F%C3%A9");
}

TEST(FormUrlencoded, ParsesPairsAndSerializesThemBack) {
  // The empty piece between the two "&" gives no pair, whereas "c" has an empty value and "=v" an
  // empty name: six pieces, five pairs.
  NameValueList pairs = parse_form_urlencoded("a=1&&b=x+y%21&c&=v&d=%FF");
  ASSERT_EQ(pairs.size(), 5u);
  EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"a", "1"}));
  EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"b", "x y!"}));
  EXPECT_EQ(pairs[2], (std::pair<std::string, std::string>{"c", ""}));
  EXPECT_EQ(pairs[3], (std::pair<std::string, std::string>{"", "v"}));
  EXPECT_EQ(pairs[4], (std::pair<std::string, std::string>{"d", "\uFFFD"}));
  // The way back is not byte for byte: "c" gains its "=", and the lone byte FF, read as U+FFFD, is
  // written as that character's three bytes.
  EXPECT_EQ(serialize_form_urlencoded(pairs), "a=1&b=x+y%21&c=&=v&d=%EF%BF%BD");
  EXPECT_EQ(serialize_form_urlencoded({{"a b", "~*"}}), "a+b=%7E*");
}

}  // namespace
}  // namespace nuvex::url
