/*
 * Checks how a request head, a scripted Reply and optional Content become a status, header fields,
 * a body and a way of ending it, without opening a socket. Request heads go through
 * parse_request_head before plan_response sees them, so a parser failure shows up here too. A
 * table covers Range and If-Range, separate cases cover conditional requests, scripted fields,
 * challenges, faults and gzip, and the last cases test the parser directly.
 */
#include "testing/http_server/detail/response_plan.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "testing/http_server/detail/request_parser.hpp"

namespace nuvex::testing::http_server::detail {
namespace {

// 100 bytes of repeating letters, so that slices at different offsets can be told apart: offset 10
// starts with 'k', offset 30 with 'e' (30 % 26 = 4). It must stay above kRangeCases, whose
// initialiser reads it through sample().
const std::string kBody = [] {
  std::string body;
  for (int i = 0; i < 100; ++i) body.push_back(static_cast<char>('a' + i % 26));
  return body;
}();

// The tag is given without quotes; the ETag field carries it as "v1". Each call makes a new
// Content, so a row can alter its own with without_ranges().
Content sample() { return Content::of(kBody).with_etag("v1").with_last_modified("Wed, 21 Oct 2015 07:28:00 GMT"); }

// A head that does not parse is recorded as a failure and replaced by an empty request, so the
// case runs on instead of throwing.
LoggedRequest request(std::string_view head) {
  auto parsed = parse_request_head(head);
  EXPECT_TRUE(parsed.has_value()) << head;
  return parsed.value_or(LoggedRequest{});
}

// One row of the table: the request, what the server is told to do, and the expected answer. The
// expected body is named by offset and length within kBody.
struct RangeCase {
  const char* name;
  const char* request_head;
  Reply reply;
  Content content;
  int status;
  const char* content_range;  // nullptr: none expected
  std::size_t body_offset;
  std::size_t body_length;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.name; }

class RangeAnswer : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeAnswer, StatusContentRangeAndBytes) {
  const RangeCase& c = GetParam();
  const auto plan = plan_response(request(c.request_head), c.reply, &c.content, "date");
  EXPECT_EQ(plan.status, c.status);
  const auto content_range = find_header(plan.headers, "Content-Range");
  if (c.content_range == nullptr) {
    // The message is evaluated only when the expectation fails, and then the optional has a value.
    EXPECT_FALSE(content_range.has_value()) << *content_range;
  } else {
    EXPECT_EQ(content_range.value_or("(none)"), c.content_range);
  }
  EXPECT_EQ(plan.body, kBody.substr(c.body_offset, c.body_length));
  // The length is that of the bytes sent, not of the whole content: 10 for bytes 10-19, and 0 for
  // the 416 row.
  EXPECT_EQ(find_header(plan.headers, "Content-Length"), std::to_string(c.body_length));
}

// Positions are inclusive and count from 0, so the last one is 99. A suffix of 5 starts at 100 - 5
// = 95; a last position of 500 is clamped to 99, leaving 5 bytes; a start of 100 is already past
// the end and gives 416. A failed If-Range turns the answer into a full 200, not an error. A
// scripted start of 30 moves the bytes along with the field, while a scripted total changes the
// field alone.
const RangeCase kRangeCases[] = {
    {"NoRange", "GET /f HTTP/1.1\r\nHost: h", {}, sample(), 200, nullptr, 0, 100},
    {"ClosedRange", "GET /f HTTP/1.1\r\nRange: bytes=10-19", {}, sample(), 206, "bytes 10-19/100", 10, 10},
    {"OpenRange", "GET /f HTTP/1.1\r\nRange: bytes=90-", {}, sample(), 206, "bytes 90-99/100", 90, 10},
    {"SuffixRange", "GET /f HTTP/1.1\r\nRange: bytes=-5", {}, sample(), 206, "bytes 95-99/100", 95, 5},
    {"LastBeyondEndIsClamped", "GET /f HTTP/1.1\r\nRange: bytes=95-500", {}, sample(), 206, "bytes 95-99/100", 95, 5},
    {"StartBeyondEnd", "GET /f HTTP/1.1\r\nRange: bytes=100-", {}, sample(), 416, "bytes */100", 0, 0},
    {"SeveralRangesServeWhole", "GET /f HTTP/1.1\r\nRange: bytes=0-1,5-6", {}, sample(), 200, nullptr, 0, 100},
    {"OtherUnitIgnored", "GET /f HTTP/1.1\r\nRange: items=0-1", {}, sample(), 200, nullptr, 0, 100},
    {"IfRangeStrongMatch", "GET /f HTTP/1.1\r\nRange: bytes=10-19\r\nIf-Range: \"v1\"", {}, sample(), 206,
     "bytes 10-19/100", 10, 10},
    {"IfRangeStaleTag", "GET /f HTTP/1.1\r\nRange: bytes=10-19\r\nIf-Range: \"v0\"", {}, sample(), 200, nullptr, 0,
     100},
    {"IfRangeWeakTagNeverMatches", "GET /f HTTP/1.1\r\nRange: bytes=10-19\r\nIf-Range: W/\"v1\"", {},
     Content::of(kBody).with_etag("v1", true), 200, nullptr, 0, 100},
    {"IfRangeDateMatch", "GET /f HTTP/1.1\r\nRange: bytes=10-19\r\nIf-Range: Wed, 21 Oct 2015 07:28:00 GMT", {},
     sample(), 206, "bytes 10-19/100", 10, 10},
    {"IfRangeOtherDate", "GET /f HTTP/1.1\r\nRange: bytes=10-19\r\nIf-Range: Thu, 22 Oct 2015 07:28:00 GMT", {},
     sample(), 200, nullptr, 0, 100},
    {"ContentWithoutRanges", "GET /f HTTP/1.1\r\nRange: bytes=10-19", {}, sample().without_ranges(), 200, nullptr, 0,
     100},
    {"ScriptedIgnoreRange", "GET /f HTTP/1.1\r\nRange: bytes=10-19", Reply().ignore_range(), sample(), 200, nullptr, 0,
     100},
    {"ScriptedWrongStart", "GET /f HTTP/1.1\r\nRange: bytes=10-19", Reply().content_range_start(30), sample(), 206,
     "bytes 30-39/100", 30, 10},
    {"ScriptedWrongTotal", "GET /f HTTP/1.1\r\nRange: bytes=10-19", Reply().content_range_total(5000), sample(), 206,
     "bytes 10-19/5000", 10, 10},
};

// The row names become part of the test names, so they must be unique and contain only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Plan, RangeAnswer, ::testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Plan, ValidatorsAndAcceptRangesComeFromTheContent) {
  const Content kSample = sample();
  // Here the tag must come out with its W/ mark, and a content without ranges must leave
  // Accept-Ranges out altogether.
  const Content kWeak = Content::of("x").with_etag("t", true).without_ranges();
  const auto plan = plan_response(request("GET /f HTTP/1.1"), {}, &kSample, "date");
  EXPECT_EQ(find_header(plan.headers, "ETag"), "\"v1\"");
  EXPECT_EQ(find_header(plan.headers, "Last-Modified"), "Wed, 21 Oct 2015 07:28:00 GMT");
  EXPECT_EQ(find_header(plan.headers, "Accept-Ranges"), "bytes");
  const auto weak = plan_response(request("GET /f HTTP/1.1"), {}, &kWeak, "d");
  EXPECT_EQ(find_header(weak.headers, "ETag"), "W/\"t\"");
  EXPECT_FALSE(find_header(weak.headers, "Accept-Ranges").has_value());
}

TEST(Plan, ConditionalRequestsGet304WithoutBody) {
  const Content content = sample();
  struct Row {
    const char* head;
    int status;
  };
  // If-None-Match compares weakly, so W/"v1" in a list matches the strong "v1"; If-Range in the
  // table above does not accept a weak tag. The fifth row shows precedence: once If-None-Match is
  // present and fails, a matching If-Modified-Since cannot produce a 304.
  const Row rows[] = {
      {"GET /f HTTP/1.1\r\nIf-None-Match: \"v1\"", 304},
      {"GET /f HTTP/1.1\r\nIf-None-Match: \"x\", W/\"v1\"", 304},
      {"GET /f HTTP/1.1\r\nIf-None-Match: *", 304},
      {"GET /f HTTP/1.1\r\nIf-None-Match: \"v0\"", 200},
      {"GET /f HTTP/1.1\r\nIf-None-Match: \"v0\"\r\nIf-Modified-Since: Wed, 21 Oct 2015 07:28:00 GMT", 200},
      {"GET /f HTTP/1.1\r\nIf-Modified-Since: Wed, 21 Oct 2015 07:28:00 GMT", 304},
      {"GET /f HTTP/1.1\r\nIf-Modified-Since: Thu, 22 Oct 2015 07:28:00 GMT", 200},
  };
  for (const auto& row : rows) {
    const auto plan = plan_response(request(row.head), {}, &content, "d");
    EXPECT_EQ(plan.status, row.status) << row.head;
    // A 304 ends with its header section, so the connection stays open although no length is
    // given. The validator is still sent.
    if (row.status == 304) {
      EXPECT_TRUE(plan.body.empty());
      EXPECT_FALSE(find_header(plan.headers, "Content-Length").has_value());
      EXPECT_FALSE(plan.close_after);
      EXPECT_EQ(find_header(plan.headers, "ETag"), "\"v1\"");
    }
  }
}

// The announced length is that of the GET answer. It is send_bytes, at 0, that keeps the body off
// the wire.
TEST(Plan, HeadSendsTheFieldsWithoutTheBody) {
  const Content content = sample();
  const auto plan = plan_response(request("HEAD /f HTTP/1.1"), {}, &content, "date");
  EXPECT_EQ(plan.status, 200);
  EXPECT_EQ(find_header(plan.headers, "Content-Length"), "100");
  EXPECT_EQ(plan.send_bytes, 0u);
}

// A null content pointer stands for a path with nothing served.
TEST(Plan, MissingContentIs404) {
  EXPECT_EQ(plan_response(request("GET /none HTTP/1.1"), {}, nullptr, "date").status, 404);
}

// A field set on the Reply takes the place of the server's own, while the same name set twice
// keeps both values in order. The false length of 5000 leaves the real body at 100 bytes.
TEST(Plan, ReplyFieldsReplaceTheServersOwnAndRemovalsWin) {
  const Content content = sample();
  const auto plan = plan_response(request("GET /f HTTP/1.1"),
                                  Reply().header("Content-Length", "5000").header("X-A", "1").header("X-A", "2")
                                      .without_header("ETag"),
                                  &content, "date");
  EXPECT_EQ(find_headers(plan.headers, "Content-Length"), std::vector<std::string>{"5000"});
  EXPECT_EQ(find_headers(plan.headers, "X-A"), (std::vector<std::string>{"1", "2"}));
  EXPECT_FALSE(find_header(plan.headers, "ETag").has_value());
  EXPECT_EQ(plan.body.size(), 100u);
}

// With no length announced, closing the connection is what marks the end of the body.
TEST(Plan, WithoutContentLengthTheConnectionCloses) {
  const Content content = sample();
  const auto plan = plan_response(request("GET /f HTTP/1.1"), Reply().without_header("Content-Length"), &content, "d");
  EXPECT_TRUE(plan.close_after);
}

// The reply refuses with 401 until the Authorization value matches the given text, and then falls
// through to the content. Both challenges stay separate fields in the order given.
TEST(Plan, ChallengeListUnlessAuthorized) {
  const Content content = sample();
  const Reply reply = Reply::challenge({"Negotiate", "Basic realm=\"r\""}).unless_authorized("Basic dTpw");
  const auto refused = plan_response(request("GET /f HTTP/1.1"), reply, &content, "d");
  EXPECT_EQ(refused.status, 401);
  EXPECT_EQ(find_headers(refused.headers, "WWW-Authenticate"),
            (std::vector<std::string>{"Negotiate", "Basic realm=\"r\""}));
  const auto served = plan_response(request("GET /f HTTP/1.1\r\nAuthorization: Basic dTpw"), reply, &content, "d");
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.body, kBody);
}

TEST(Plan, FaultsSetHowTheBodyEnds) {
  const Content content = sample();
  struct Row {
    Reply reply;
    BodyEnd end;
    std::size_t bytes;
  };
  // A cut beyond the end is limited to the 100 bytes there are, but it still ends as a cut and
  // closes the connection.
  const Row rows[] = {{Reply().cut_after(10), BodyEnd::cut, 10},
                      {Reply().stall_after(20), BodyEnd::stall, 20},
                      {Reply().reset_after(30), BodyEnd::reset, 30},
                      {Reply().cut_after(1000), BodyEnd::cut, 100},
                      {Reply(), BodyEnd::complete, 100}};
  for (const auto& row : rows) {
    const auto plan = plan_response(request("GET /f HTTP/1.1"), row.reply, &content, "d");
    EXPECT_EQ(plan.end, row.end);
    EXPECT_EQ(plan.send_bytes, row.bytes);
    EXPECT_EQ(plan.close_after, row.end != BodyEnd::complete);
    EXPECT_EQ(find_header(plan.headers, "Content-Length"), "100") << "a fault does not change the announced length";
  }
}

TEST(Plan, GzipBodyInflatesToTheContent) {
  const Content content = sample();
  const auto plan = plan_response(request("GET /f HTTP/1.1"), Reply().gzip(), &content, "d");
  EXPECT_EQ(find_header(plan.headers, "Content-Encoding"), "gzip");
  EXPECT_EQ(find_header(plan.headers, "Content-Length"), std::to_string(plan.body.size()));
  z_stream stream;
  // Zeroed allocator fields make zlib use its default allocation functions.
  std::memset(&stream, 0, sizeof stream);
  // 15 is the largest window size, and the added 16 makes zlib expect a gzip header and trailer
  // instead of its own format.
  ASSERT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
  // Larger than the 100 bytes expected, so a single call with Z_FINISH can reach the end of the
  // stream.
  std::string out(1000, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plan.body.data()));
  stream.avail_in = static_cast<uInt>(plan.body.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  // Z_STREAM_END also means that the checksum and length in the gzip trailer matched.
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  inflateEnd(&stream);
  EXPECT_EQ(out, kBody);
}

// The range field is written in lower case with two spaces to show that names ignore case and
// values are trimmed. A field with nothing after the colon reads as empty text. A proxy-style
// target with scheme and host is reduced to its path, without the query.
TEST(RequestHead, ParsesTargetPathVersionAndRange) {
  const auto parsed = parse_request_head("GET /a/b?x=1 HTTP/1.1\r\nHost: h\r\nrange:  bytes=5-\r\nX-Empty:");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->method, "GET");
  EXPECT_EQ(parsed->target, "/a/b?x=1");
  EXPECT_EQ(parsed->path, "/a/b");
  EXPECT_EQ(parsed->version, "HTTP/1.1");
  EXPECT_EQ(parsed->range, (ByteRange{5, std::nullopt}));
  EXPECT_EQ(parsed->header("X-Empty"), "");
  const auto proxied = parse_request_head("GET http://127.0.0.1:8/p?q HTTP/1.1");
  ASSERT_TRUE(proxied.has_value());
  EXPECT_EQ(proxied->path, "/p");
  EXPECT_FALSE(parse_request_head("GARBAGE").has_value());
  EXPECT_FALSE(parse_request_head("GET / FTP/1.0").has_value());
}

// HTTP/1.1 keeps the connection unless told to close, HTTP/1.0 closes it unless told to keep it.
// "Close" with a capital shows that the value ignores case.
TEST(RequestHead, KeepAliveFollowsVersionAndConnection) {
  EXPECT_TRUE(wants_keep_alive(*parse_request_head("GET / HTTP/1.1")));
  EXPECT_FALSE(wants_keep_alive(*parse_request_head("GET / HTTP/1.1\r\nConnection: Close")));
  EXPECT_FALSE(wants_keep_alive(*parse_request_head("GET / HTTP/1.0")));
  EXPECT_TRUE(wants_keep_alive(*parse_request_head("GET / HTTP/1.0\r\nConnection: keep-alive")));
}

}  // namespace
}  // namespace nuvex::testing::http_server::detail
