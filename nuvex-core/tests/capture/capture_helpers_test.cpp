#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-core/capture/captured_headers.hpp"
#include "nuvex-core/capture/choice_dedup.hpp"

namespace nuvex::core::capture {
namespace {

struct DedupCase {
  const char* name;
  const char* choices;  // a JSON array
  const char* kept;     // the array that stays, as compact text (keys in byte order)
};

void PrintTo(const DedupCase& c, std::ostream* os) { *os << c.name; }

class ChoiceDedup : public ::testing::TestWithParam<DedupCase> {};

TEST_P(ChoiceDedup, KeepsTheFirstOfEachKey) {
  const auto& c = GetParam();
  auto in = json::parse(c.choices);
  ASSERT_TRUE(in && in->as_array()) << c.choices;
  EXPECT_EQ(json::to_text(json::Value(dedup_choices(*in->as_array()))), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ChoiceDedup,
    ::testing::Values(
        DedupCase{"ntsc_and_30_fps_merge", R"([{"id":"a","height":1080,"fps":29.97,"hdr":false},{"id":"b","height":1080,"fps":30,"hdr":false}])",
                  R"([{"fps":29.97,"hdr":false,"height":1080,"id":"a"}])"},
        DedupCase{"24_and_25_fps_stay", R"([{"id":"a","height":1080,"fps":24,"hdr":false},{"id":"b","height":1080,"fps":25,"hdr":false}])",
                  R"([{"fps":24,"hdr":false,"height":1080,"id":"a"},{"fps":25,"hdr":false,"height":1080,"id":"b"}])"},
        DedupCase{"hdr_differs", R"([{"id":"a","height":1080,"hdr":false},{"id":"b","height":1080,"hdr":true}])",
                  R"([{"hdr":false,"height":1080,"id":"a"},{"hdr":true,"height":1080,"id":"b"}])"},
        DedupCase{"half_rounds_away_from_zero", R"([{"id":"a","fps":30.5},{"id":"b","fps":31}])", R"([{"fps":30.5,"id":"a"}])"},
        DedupCase{"negative_fps_is_zero", R"([{"id":"a","fps":-3},{"id":"b","fps":0}])", R"([{"fps":-3,"id":"a"}])"},
        DedupCase{"audio_never_dropped", R"([{"id":"a","kind":"audio"},{"id":"b","kind":"audio"}])",
                  R"([{"id":"a","kind":"audio"},{"id":"b","kind":"audio"}])"},
        DedupCase{"no_parts_keeps_first", R"([{"id":"a","kind":"video"},{"id":"b","kind":"video"}])", R"([{"id":"a","kind":"video"}])"},
        DedupCase{"odd_parts_count_as_absent", R"([{"id":"a","height":-1,"fps":"30","hdr":1},{"id":"b","height":1.5},"x"])",
                  R"([{"fps":"30","hdr":1,"height":-1,"id":"a"}])"},
        DedupCase{"heights_differ", R"([{"height":720},{"height":1080},{"height":720}])", R"([{"height":720},{"height":1080}])"}));

TEST(CapturedHeaders, DropsTheRequestsOwnHeadersInAnyCase) {
  const HeaderPairs captured{{"User-Agent", "x"},      {"HOST", "e"},         {"Accept-Encoding", "gzip"}, {"X-Requested-With", "xhr"},
                             {"Authorization", "t"},   {"cookie", "a=1"},     {"Range", "bytes=0-"},       {"If-Range", "e"},
                             {"Connection", "close"},  {"Content-Length", "1"}, {"Referer", "r"},          {"Accept", "*/*"},
                             {"Hostile", "kept"}};
  const HeaderPairs kept{{"X-Requested-With", "xhr"}, {"Authorization", "t"}, {"Accept", "*/*"}, {"Hostile", "kept"}};
  EXPECT_EQ(filter_captured_headers(captured), kept);
  EXPECT_FALSE(keeps_captured_header("uSeR-aGeNt"));
  EXPECT_TRUE(keeps_captured_header("host "));
}

TEST(HeaderPairs, TakeWellFormedEntriesAndSkipTheRest) {
  const std::pair<const char*, HeaderPairs> cases[] = {
      {R"([{"name":"A","value":"1"},{"name":"B","value":2},{"name":"C"},"D",{"name":null,"value":"x"},{"name":"E","value":"5","x":1}])",
       {{"A", "1"}, {"E", "5"}}},
      {R"({"b":"2","a":"1","c":null,"d":3})", {{"a", "1"}, {"b", "2"}}},
      {"null", {}},
      {R"("A: 1")", {}},
  };
  for (const auto& [text, expected] : cases) {
    auto v = json::parse(text);
    ASSERT_TRUE(v) << text;
    EXPECT_EQ(header_pairs_from_json(*v), expected) << text;
  }
}

// Captured pairs are outside input; each of these would give libcurl a malformed or a second,
// injected header line, so both roads into a request drop it.
struct MalformedHeaderCase {
  const char* name;
  std::string header_name;
  std::string header_value;
};
void PrintTo(const MalformedHeaderCase& c, std::ostream* os) { *os << c.name; }

class MalformedHeader : public ::testing::TestWithParam<MalformedHeaderCase> {};

TEST_P(MalformedHeader, IsDroppedFromTheListAndFromJson) {
  const auto& c = GetParam();
  const HeaderPairs captured{{"X-Before", "1"}, {c.header_name, c.header_value}, {"X-After", "2"}};
  const HeaderPairs kept{{"X-Before", "1"}, {"X-After", "2"}};
  EXPECT_FALSE(is_well_formed_header(c.header_name, c.header_value));
  EXPECT_EQ(filter_captured_headers(captured), kept);
  json::Array list;
  for (const auto& [name, value] : captured) list.emplace_back(json::Object{{"name", name}, {"value", value}});
  EXPECT_EQ(header_pairs_from_json(json::Value(std::move(list))), kept);
  const HeaderPairs in_key_order{{"X-After", "2"}, {"X-Before", "1"}};
  EXPECT_EQ(header_pairs_from_json(json::Value(json::Object{{"X-After", "2"}, {c.header_name, c.header_value}, {"X-Before", "1"}})),
            in_key_order);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, MalformedHeader,
    ::testing::Values(MalformedHeaderCase{"crlf_in_value", "X-Custom", "b\r\nX-Injected: 1"},
                      MalformedHeaderCase{"lone_lf_in_value", "X-Custom", "b\nX-Injected: 1"},
                      MalformedHeaderCase{"lone_cr_in_value", "X-Custom", "b\rc"},
                      MalformedHeaderCase{"nul_in_value", "X-Custom", std::string("b\0c", 3)},
                      MalformedHeaderCase{"empty_name", "", "v"},
                      MalformedHeaderCase{"space_in_name", "X Custom", "v"},
                      MalformedHeaderCase{"colon_in_name", "X-Custom:", "v"},
                      MalformedHeaderCase{"crlf_in_name", "X-A\r\nX-B", "v"}));

TEST(MalformedHeader, TabsAndNonAsciiValuesStay) {
  EXPECT_TRUE(is_well_formed_header("X-Custom", "a\tb"));
  EXPECT_TRUE(is_well_formed_header("X-Custom", "caf\xC3\xA9"));
  EXPECT_TRUE(is_well_formed_header("X-Custom", ""));
}

}  // namespace
}  // namespace nuvex::core::capture
