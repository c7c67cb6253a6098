/*
 * Checks the pieces that stand between an HTTP request and its handler: the bearer token, header
 * text, the content type and the route, and also how a token is drawn and what the fallback
 * handler answers. The functions are called directly with hand-built header fields, so no server
 * or socket is involved. Accepted and refused inputs stand side by side in tables, because the
 * exact border between them is what matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-core/endpoint/bearer_token.hpp"
#include "nuvex-core/endpoint/ipc_handler.hpp"
#include "nuvex-core/endpoint/ipc_token.hpp"
#include "nuvex-core/endpoint/routes.hpp"

namespace nuvex::core::endpoint {
namespace {

namespace http = boost::beast::http;

// 64 lower-case hex characters, the same shape that draw_token gives.
const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

IpcState state_with_token() { return IpcState{.token = kToken, .version = "1.0.9", .handler = nullptr}; }

// The fields keep their own copy of name and value, so the result may outlive the arguments.
http::fields with_header(std::string_view name, std::string_view value) {
  http::fields fields;
  fields.insert(boost::beast::string_view(name.data(), name.size()), boost::beast::string_view(value.data(), value.size()));
  return fields;
}

struct TokenCase {
  const char* name;
  std::string authorization;  // empty: no header at all
  bool accepted;
};

TEST(CheckBearerToken, TableOfAuthorizationValues) {
  std::string wrong_last = kToken;
  // The token ends in f, so this changes the last character and keeps the length: a comparison
  // that stops early would accept it.
  wrong_last.back() = '0';
  const std::vector<TokenCase> cases{
      {"exact", "Bearer " + kToken, true},
      {"two_spaces_after_the_scheme", "Bearer  " + kToken, true},
      {"trailing_space", "Bearer " + kToken + " ", true},
      {"tab_around_the_token", "Bearer \t" + kToken + "\t", true},
      {"no_header", "", false},
      {"scheme_in_lower_case", "bearer " + kToken, false},
      {"scheme_without_the_space", "Bearer" + kToken, false},
      {"scheme_alone", "Bearer ", false},
      {"one_character_short", "Bearer " + kToken.substr(1), false},
      {"one_character_long", "Bearer " + kToken + "0", false},
      {"byte_above_0x7e", "Bearer " + kToken + "\xC3\xA9", false},
      {"byte_above_0x7e_before_a_right_token", "Bearer \x80" + kToken, false},
      {"wrong_last_character", "Bearer " + wrong_last, false},
      {"another_scheme", "Basic " + kToken, false},
      {"token_in_upper_case", "Bearer 0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF", false},
  };
  const IpcState state = state_with_token();
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty text stands for a missing header, so this table cannot express a header that is
    // present but empty.
    const http::fields fields = c.authorization.empty() ? http::fields{} : with_header("Authorization", c.authorization);
    EXPECT_EQ(check_bearer_token(state, fields), c.accepted);
  }
}

// insert adds a second field of the same name where set would replace the first. The right token
// in second place must not rescue the request.
TEST(CheckBearerToken, OnlyTheFirstAuthorizationHeaderCounts) {
  http::fields fields;
  fields.insert("Authorization", "Bearer wrong");
  fields.insert("Authorization", "Bearer " + kToken);
  EXPECT_FALSE(check_bearer_token(state_with_token(), fields));
}

// nullopt stands both for a missing header and for a value with other bytes, such as the UTF-8 é;
// a header that is present but empty gives an empty text instead.
TEST(HeaderText, NamesIgnoreCaseAndOnlyVisibleAsciiOrTabIsText) {
  EXPECT_EQ(header_text(with_header("X-Error-Code", "Gated\tRepo"), "x-error-code"), "Gated\tRepo");
  EXPECT_EQ(header_text(with_header("X-Error-Code", "caf\xC3\xA9"), "X-Error-Code"), std::nullopt);
  EXPECT_EQ(header_text(with_header("X-Other", "a"), "X-Error-Code"), std::nullopt);
  EXPECT_EQ(header_text(with_header("X-Empty", ""), "X-Empty"), "");
}

TEST(DrawToken, SixtyFourLowerCaseHexCharactersFreshEachTime) {
  const std::string first = draw_token();
  const std::string second = draw_token();
  EXPECT_EQ(first.size(), 64u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
  EXPECT_NE(first, second);
}

// The bytes are 1, 9, 17 and 25, in hex 01 09 11 19. Written low half first they would read
// 10901191. The largest of the 32 values is 31 * 8 + 1 = 249, which still fits a byte.
TEST(DrawToken, BytesAreWrittenHighHalfFirst) {
  auto counting = [](std::span<std::byte> out) {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::byte>(i * 8 + 1);
    return true;
  };
  const std::string token = draw_token(counting);
  EXPECT_EQ(token.substr(0, 8), "01091119");
}

TEST(DrawTokenDeathTest, AFailingRandomSourceStopsTheProgram) {
  // The threadsafe style runs the test program again for the child instead of only forking, which
  // matters once other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(draw_token([](std::span<std::byte>) { return false; }), "OS random source");
}

// A +json suffix counts only with a name before it: application/vnd.api+json passes,
// application/+json does not. Case and parameters such as charset are ignored, and a missing
// header is refused like a wrong one.
TEST(ContentTypeFault, JsonMediaTypesPassAndOthersGet415) {
  struct Case {
    const char* value;  // nullptr: no Content-Type
    bool json;
  };
  const std::vector<Case> cases{
      {"application/json", true},        {"application/json; charset=utf-8", true},
      {"Application/JSON", true},        {"application/vnd.api+json", true},
      {"text/plain", false},             {"application/jsonx", false},
      {"application/+json", false},      {"json", false},
      {"text/json", false},              {nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(none)");
    const http::fields fields = c.value ? with_header("Content-Type", c.value) : http::fields{};
    const auto fault = content_type_fault(fields);
    EXPECT_EQ(!fault.has_value(), c.json);
    if (fault) {
      EXPECT_EQ(fault->status, http::status::unsupported_media_type);
      EXPECT_EQ(fault->body, "Expected request with `Content-Type: application/json`");
    }
  }
}

// The query is left out of the comparison, but a trailing slash makes another path. A known path
// with a wrong method is told apart from an unknown path, and HEAD is accepted for health only.
TEST(RouteFor, PathsAndMethods) {
  EXPECT_EQ(route_for(http::verb::get, "/v1/health"), Route::health);
  EXPECT_EQ(route_for(http::verb::head, "/v1/health?probe=1"), Route::health);
  EXPECT_EQ(route_for(http::verb::post, "/v1/message"), Route::message);
  EXPECT_EQ(route_for(http::verb::put, "/v1/health"), Route::method_not_allowed);
  EXPECT_EQ(route_for(http::verb::head, "/v1/message"), Route::method_not_allowed);
  EXPECT_EQ(route_for(http::verb::get, "/v1/health/"), Route::not_found);
  EXPECT_EQ(route_for(http::verb::get, "/"), Route::not_found);
}

// A type that is no string, or a message that is no object, is reported with an empty name instead
// of failing. The request's id is not repeated in the reply.
TEST(UnknownTypeHandler, AnswersEveryMessageAsAnUnknownType) {
  UnknownTypeHandler handler;
  auto reply_to = [&](std::string_view request) {
    auto value = json::parse(request);
    EXPECT_TRUE(value.has_value());
    return json::to_text(handler.handle(std::move(*value)));
  };
  EXPECT_EQ(reply_to(R"({"type":"ping","id":3})"),
            R"({"error":{"code":"bad_request","message":"unknown message type 'ping'"},"ok":false})");
  EXPECT_EQ(reply_to(R"({"type":7})"), R"({"error":{"code":"bad_request","message":"unknown message type ''"},"ok":false})");
  EXPECT_EQ(reply_to("[1]"), R"({"error":{"code":"bad_request","message":"unknown message type ''"},"ok":false})");
}

}  // namespace
}  // namespace nuvex::core::endpoint
