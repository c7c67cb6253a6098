// URL fields of records: read through the URL parser, written as its serialization.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/json/url_field.hpp"

namespace nuvex::json {
namespace {

// One field value and the single string that sums up what must come of it.
struct FieldCase {
  const char* name;
  std::string json_text;  // the field's JSON value
  std::string expected;   // "ok " and the written text, or the message
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

// Runs a JSON value through the whole road: text to tree, tree to URL, URL back to JSON text.
// Folding success and failure into one string lets a single comparison check both.
std::string outcome(const std::string& json_text) {
  auto tree = parse(json_text);
  // The prefix sets a mistake in the test's own JSON apart from a message of the URL reader.
  if (!tree) return "bad fixture: " + tree.error().message();
  auto url = read_value<UrlText>(*tree);
  // The reader's message is returned bare, so a table row holds it word for word.
  if (!url) return url.error().message();
  auto text = write_text(*url);
  return text ? "ok " + *text : "write failed: " + text.error().message();
}

class UrlField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(UrlField, ReadsTheSerializationOrTheParsersReason) { EXPECT_EQ(outcome(GetParam().json_text), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlField,
    ::testing::Values(
        FieldCase{"upper_case_scheme_and_host_lowered_bare_host_gets_slash", R"("HTTPS://EXAMPLE.COM")",
                  R"(ok "https://example.com/")"},
        FieldCase{"default_port_dropped_path_normalised", R"("http://h.example:80/a/../b c")",
                  R"(ok "http://h.example/b%20c")"},
        FieldCase{"relative", R"("example.com/x")", R"(relative URL without a base: "example.com/x")"},
        FieldCase{"control_characters_escaped", R"("a\"\\\u0001b")", R"(relative URL without a base: "a\"\\\u0001b")"},
        FieldCase{"empty_host", R"("http://")", R"(empty host: "http://")"},
        FieldCase{"invalid_port", R"("http://h:99999/")", R"(invalid port number: "http://h:99999/")"},
        FieldCase{"invalid_ipv4", R"("http://1.2.3.999/")", R"(invalid IPv4 address: "http://1.2.3.999/")"},
        FieldCase{"invalid_ipv6", R"("http://[::1")", R"(invalid IPv6 address: "http://[::1")"},
        FieldCase{"invalid_domain_character", R"("http://a b/")", R"(invalid domain character: "http://a b/")"},
        FieldCase{"invalid_idn", R"("http://xn--a.\u00df/")", "invalid international domain name: \"http://xn--a.\u00df/\""},
        FieldCase{"not_a_string", "7", "invalid type: integer `7`, expected a string representing an URL"}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return info.param.name; });

// Reading from text instead of a tree adds the position to the message. The value is 13 characters
// and two quotes, so column 15 is the closing quote.
TEST(UrlField, TextRoadGivesThePosition) {
  auto url = read_text<UrlText>(R"("example.com/x")");
  ASSERT_FALSE(url.has_value());
  EXPECT_EQ(url.error().message(), R"(relative URL without a base: "example.com/x" at line 1 column 15)");
}

}  // namespace
}  // namespace nuvex::json
