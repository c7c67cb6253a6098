/*
 * Feeds JSON text from tables through request validation and reply shaping. Requests are parsed
 * first, so validate_request sees a value and not text, while replies are compared as the exact
 * output of encode_reply, which makes key order and spacing part of the expectation. The last
 * tests build error replies directly, one with a null id for input that could not be parsed.
 */
#include <gtest/gtest.h>

#include <string>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-native-host/protocol/reply.hpp"
#include "nuvex-native-host/protocol/request.hpp"

namespace nuvex::native_host::protocol {
namespace {

// A literal that does not parse fails the test with its text, but not fatally: the caller goes on
// with a default value, so further mismatches may follow from that first failure.
json::Value parsed(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : json::Value();
}

struct ValidateCase {
  const char* name;
  const char* request;
  const char* reply_id;  // the id as JSON text
  const char* message;   // empty: the request passes, with this id and type " "
};
// GoogleTest finds this by argument-dependent lookup and shows the row's name instead of the
// struct's raw bytes.
void PrintTo(const ValidateCase& c, std::ostream* os) { *os << c.name; }

class ValidateRequest : public ::testing::TestWithParam<ValidateCase> {};

TEST_P(ValidateRequest, RefusesWithTheIdAndMessage) {
  const auto& c = GetParam();
  auto r = validate_request(parsed(c.request));
  if (std::string(c.message).empty()) {
    ASSERT_TRUE(r.has_value()) << r.error().message;
    // Ids are compared as parsed JSON, so 7 and "7" would differ.
    EXPECT_EQ(r->id, parsed(c.reply_id));
    EXPECT_EQ(r->type, " ");
    return;
  }
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().id, parsed(c.reply_id));
  EXPECT_EQ(r.error().message, c.message);
}

// The id is echoed even when it is the reason for refusal: true comes back as true, while an array
// or an object without an id answers null. A type has to be a non-empty string, and a single blank
// already counts as one.
INSTANTIATE_TEST_SUITE_P(
    Rows, ValidateRequest,
    ::testing::Values(
        ValidateCase{"ArrayIsNotAnObject", R"([{"id":1,"type":"x"}])", "null", "message must be a JSON object"},
        ValidateCase{"NoId", R"({"type":"x"})", "null", R"(missing "id" (string or number))"},
        ValidateCase{"BooleanIdIsKeptInTheReply", R"({"id":true,"type":"x"})", "true",
                     R"(missing "id" (string or number))"},
        ValidateCase{"NoType", R"({"id":7})", "7", R"(missing "type")"},
        ValidateCase{"EmptyType", R"({"id":7,"type":""})", "7", R"(missing "type")"},
        ValidateCase{"TypeNotAString", R"({"id":7,"type":3})", "7", R"(missing "type")"},
        ValidateCase{"OneBlankTypePasses", R"({"id":7,"type":" "})", "7", ""},
        ValidateCase{"FractionalIdPasses", R"({"id":2.5,"type":" "})", "2.5", ""},
        ValidateCase{"StringIdPasses", R"({"id":"a","type":" "})", R"("a")", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct ShapeCase {
  const char* name;
  const char* answer;
  const char* reply;  // compact text of the reply for id 5
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class ShapeReply : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeReply, SetsTheRequestIdOrWrapsTheAnswer) {
  const auto& c = GetParam();
  // An object answer keeps its fields and only has "id" set, so {"ok":false} stays false. Other
  // values go under "data" with "ok":true.
  EXPECT_EQ(encode_reply(shape_reply(json::Value(5), parsed(c.answer))), c.reply);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ShapeReply,
    ::testing::Values(ShapeCase{"ObjectIdIsReplaced", R"({"x":1,"ok":true,"id":"other"})", R"({"id":5,"ok":true,"x":1})"},
                      ShapeCase{"ObjectWithoutIdGetsOne", R"({"ok":false})", R"({"id":5,"ok":false})"},
                      ShapeCase{"ArrayIsWrapped", R"([1,2])", R"({"data":[1,2],"id":5,"ok":true})"},
                      ShapeCase{"NullIsWrapped", "null", R"({"data":null,"id":5,"ok":true})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorReply, IsWrittenWithSortedKeysAtEveryDepth) {
  auto reply = error_reply(json::Value(7), ErrorCode::bad_request, kMissingTypeMessage);
  EXPECT_EQ(encode_reply(reply), R"({"error":{"code":"bad_request","message":"missing \"type\""},"id":7,"ok":false})");
}

// Sorting also reaches objects inside arrays. The answer has no "ok", and none is added to it.
TEST(ErrorReply, NestedApplicationObjectsComeOutSorted) {
  auto reply = shape_reply(json::Value("q"), parsed(R"({"z":{"b":1,"a":[{"d":0,"c":0}]},"a":"x"})"));
  EXPECT_EQ(encode_reply(reply), R"({"a":"x","id":"q","z":{"a":[{"c":0,"d":0}],"b":1}})");
}

TEST(ErrorReply, InvalidJsonCarriesTheReadersDescription) {
  auto fault = json::parse("");
  ASSERT_FALSE(fault.has_value());
  auto reply = error_reply(nullptr, ErrorCode::bad_json, invalid_json_message(fault.error().message()));
  // The description is pasted into the expected JSON unescaped, so this holds only while the
  // parser's text for empty input needs no escaping.
  EXPECT_EQ(encode_reply(reply), R"({"error":{"code":"bad_json","message":"invalid JSON: )" + fault.error().message() +
                                     R"("},"id":null,"ok":false})");
}

}  // namespace
}  // namespace nuvex::native_host::protocol
