/*
 * Checks how a download request is read from and written to JSON. Reading is tested on objects and
 * on arrays in field order, with defaults for missing keys and exact messages for refused values.
 * Writing is tested through a value tree, whose text has its keys in byte order, and directly to
 * text, which keeps the field order. A request with all its keys set links the two sides, as it
 * must come back equal after each round trip.
 */
#include "nuvex-engine/records/download_request.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "nuvex-engine/records/referer_header.hpp"
#include "nuvex-engine/tests/records/support/tree_read.hpp"

namespace nuvex::engine::records {
namespace {

using test::read_tree;
using test::refusal;
using test::stored_text;

// The two keys without a default; every other key may be left out.
constexpr const char* minimal = R"({"url":"http://a/","destination":{"dir":"/d"}})";

// A request with every key set to something other than its default.
DownloadRequest full_request() {
  // The round-trip tests compare against this request, so a new field needs a non-default value
  // here, or its loss would go unnoticed.
  DownloadRequest r;
  r.url = "https://example.com/file.zip";
  r.mirrors = {"https://mirror.example.com/file.zip", "ftp://files.example.com/file.zip"};
  r.method = HttpMethod::Post;
  r.body = "a=1&b=2";
  // The quote, backslash and line break in the second header value force the writer to escape and
  // the reader to undo it.
  r.headers = {{"Referer", "https://example.com/"}, {"X-Token", "t\"q\\\n"}};
  r.cookies = "sid=1";
  r.referer = "https://example.com/page";
  r.user_agent = "agent/1.0";
  // The password is empty but present. It must be stored as "" and not as null, unlike the proxy
  // password below, which is absent.
  r.auth = Credentials{"user", "", AuthScheme::Ntlm};
  r.proxy = ProxyConfig{ProxyConfig::Socks5{"socks5h://127.0.0.1:1080", "pu", std::nullopt}};
  r.destination = Destination{"/home/u/Downloads", "file.zip", ConflictPolicy::Fail};
  r.connections = 255;
  r.http = HttpPreference::Http3Experimental;
  r.checksum = ExpectedChecksum{ChecksumAlgo::Sha256, "ABCDEF"};
  // The largest 64-bit value. A path through a double would round it to 18446744073709551616, so
  // it shows that integers stay exact.
  r.speed_limit = 18446744073709551615ull;
  r.max_retries = 4294967295u;
  r.use_server_timestamp = true;
  r.max_request_size = 65536;
  r.expect_file = true;
  r.window = std::pair<std::uint64_t, std::uint64_t>{100, 50};
  r.relay_source = RelaySource{"https://video.example.com/watch", "137"};
  r.relay_item = "item-1";
  return r;
}

TEST(DownloadRequestRead, UrlAndFolderAloneGiveACompleteRequest) {
  auto r = read_tree<DownloadRequest>(minimal);
  ASSERT_TRUE(r) << r.error().message();
  DownloadRequest expected;
  expected.url = "http://a/";
  expected.destination.dir = "/d";
  EXPECT_EQ(*r, expected);
  EXPECT_EQ(r->method, HttpMethod::Get);
  EXPECT_EQ(r->http, HttpPreference::Http1Only);
  EXPECT_EQ(r->destination.conflict, ConflictPolicy::Rename);
  // One expression covers all these optionals: it is false only if none of them holds a value.
  EXPECT_FALSE(r->max_retries || r->max_request_size || r->window || r->auth || r->proxy || r->destination.file_name);
}

// In the array form a value's position decides its field. The URL is at index 0 and the
// destination at index 10, so an array must have at least 11 elements, and the fields after those
// take their defaults.
TEST(DownloadRequestRead, ArrayFormNeedsOnlyTheUrlAndTheDestination) {
  for (int n = 1; n <= 10; ++n) {
    std::string text = R"(["http://a/")";
    // Valid values for indices 1 to 9, from mirrors to proxy, so that the missing destination is
    // the only reason for the refusal.
    const char* rest[] = {"[]", R"("GET")", "null", "[]", "null", "null", "null", "null", "null"};
    for (int i = 1; i < n; ++i) text += std::string(",") + rest[i - 1];
    text += "]";
    // The length in the message is the index of the first required field that is missing, not the
    // number of elements given. With n = 3 the fields at indices 3 to 9 take their defaults and
    // the error still says 10.
    EXPECT_EQ(refusal<DownloadRequest>(text), "invalid length 10, expected struct DownloadRequest with 22 elements") << text;
  }
  EXPECT_EQ(refusal<DownloadRequest>("[]"), "invalid length 0, expected struct DownloadRequest with 22 elements");

  // The nested destination is an array as well, with just its folder given. Its file name and
  // conflict policy are filled in like those of an object.
  auto eleven = read_tree<DownloadRequest>(R"(["HTTP://A",["http://b"],"POST","x",[["a","b"]],null,null,null,null,null,["/d"]])");
  ASSERT_TRUE(eleven) << eleven.error().message();
  EXPECT_EQ(eleven->url, "http://a/");
  EXPECT_EQ(eleven->mirrors, std::vector<std::string>{"http://b/"});
  EXPECT_EQ(eleven->method, HttpMethod::Post);
  EXPECT_EQ(eleven->headers, (std::vector<HeaderPair>{{"a", "b"}}));
  EXPECT_EQ(eleven->destination.dir, "/d");
  EXPECT_EQ(eleven->speed_limit, 0u);

  // The full array of 22 values reads; one more element is refused naming the array's length.
  auto full = json::write_value(full_request());
  ASSERT_TRUE(full);
  json::Array in_order;
  // The tree orders its keys by bytes, so the codec's key list is used to put the values back into
  // field order. Each lookup finds a value because absent fields are written as null.
  for (std::string_view key : json::RecordCodec<DownloadRequest>::keys) in_order.push_back(*full->find(key));
  auto back = json::read_value<DownloadRequest>(json::Value(in_order));
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back, full_request());
  // The 23rd element has no field to go to. Surplus elements are refused, whereas unknown keys in
  // an object are ignored.
  in_order.push_back(nullptr);
  EXPECT_EQ(json::read_value<DownloadRequest>(json::Value(in_order)).error().message(),
            "invalid length 23, expected fewer elements in array");
}

// A request object with `key` set to `value` beside the two required keys.
std::string with(const char* key, const char* value) {
  // The value is pasted in as raw JSON, so a string must bring its own quotes. with("connections",
  // "256") ends in ,"connections":256}. Cases about the URL or the destination spell out the whole
  // object instead, as using this function would give the key twice.
  return std::string(R"({"url":"http://a/","destination":{"dir":"/d"},")") + key + "\":" + value + "}";
}

class DownloadRequestRefused : public ::testing::TestWithParam<test::Refused> {};

// Messages are compared in full, so a change of wording in the reader or in a type's expected text
// shows up here.
TEST_P(DownloadRequestRefused, WithTheExactMessage) {
  EXPECT_EQ(refusal<DownloadRequest>(GetParam().text), GetParam().message) << GetParam().text;
}

// A default applies only to a missing key: null is refused for connections, method, mirrors,
// headers and the flags, which are not optional. Numbers are checked against their field's width,
// so 256 does not fit u8 and 4294967296 is one more than u32 holds. Variant names match exactly,
// including case. The function at the end makes each row's name part of the test name, so names
// must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Values, DownloadRequestRefused,
    ::testing::Values(
        test::Refused{"no_url_no_destination", "{}", "missing field `url`"},
        test::Refused{"no_destination", R"({"url":"http://a/"})", "missing field `destination`"},
        test::Refused{"not_a_record", R"("http://a/")", "invalid type: string \"http://a/\", expected struct DownloadRequest"},
        test::Refused{"null_destination", R"({"url":"http://a/","destination":null})",
                "invalid type: null, expected struct Destination"},
        test::Refused{"relative_url", R"({"url":"a/b","destination":{"dir":"/d"}})", "relative URL without a base: \"a/b\""},
        test::Refused{"url_not_text", R"({"url":5,"destination":{"dir":"/d"}})",
                "invalid type: integer `5`, expected a string representing an URL"},
        test::Refused{"bad_mirror", with("mirrors", R"(["http://b/","http://h:99999/"])"), "invalid port number: \"http://h:99999/\""},
        test::Refused{"connections_256", with("connections", "256"), "invalid value: integer `256`, expected u8"},
        test::Refused{"connections_negative", with("connections", "-1"), "invalid value: integer `-1`, expected u8"},
        test::Refused{"connections_null", with("connections", "null"), "invalid type: null, expected u8"},
        test::Refused{"method_lower_case", with("method", R"("get")"), "unknown variant `get`, expected `GET` or `POST`"},
        test::Refused{"method_object_not_unit", with("method", R"({"POST":1})"), "invalid type: integer `1`, expected unit"},
        test::Refused{"method_null", with("method", "null"), "invalid type: null, expected string or map"},
        test::Refused{"http_capitals", with("http", R"("AUTO")"),
                "unknown variant `AUTO`, expected one of `http1_only`, `auto`, `http3_experimental`"},
        test::Refused{"mirrors_null", with("mirrors", "null"), "invalid type: null, expected a sequence"},
        test::Refused{"headers_null", with("headers", "null"), "invalid type: null, expected a sequence"},
        test::Refused{"header_of_one", with("headers", R"([["a"]])"), "invalid length 1, expected a tuple of size 2"},
        test::Refused{"header_of_three", with("headers", R"([["a","b","c"]])"), "invalid length 3, expected fewer elements in array"},
        test::Refused{"header_value_number", with("headers", R"([["a",1]])"), "invalid type: integer `1`, expected a string"},
        test::Refused{"window_of_one", with("window", "[1]"), "invalid length 1, expected a tuple of size 2"},
        test::Refused{"timestamp_null", with("use_server_timestamp", "null"), "invalid type: null, expected a boolean"},
        test::Refused{"expect_file_null", with("expect_file", "null"), "invalid type: null, expected a boolean"},
        test::Refused{"speed_limit_float", with("speed_limit", "1.5"), "invalid type: floating point `1.5`, expected u64"},
        test::Refused{"speed_limit_null", with("speed_limit", "null"), "invalid type: null, expected u64"},
        test::Refused{"max_retries_too_big", with("max_retries", "4294967296"), "invalid value: integer `4294967296`, expected u32"},
        test::Refused{"auth_without_password", with("auth", R"({"username":"u"})"), "missing field `password`"},
        test::Refused{"auth_scheme_capitals", with("auth", R"({"username":"u","password":"p","scheme":"NTLM"})"),
                "unknown variant `NTLM`, expected one of `auto`, `basic`, `digest`, `ntlm`"},
        test::Refused{"auth_empty_array", with("auth", "[]"), "invalid length 0, expected struct Credentials with 3 elements"},
        test::Refused{"auth_array_of_one", with("auth", R"(["u"])"), "invalid length 1, expected struct Credentials with 3 elements"},
        test::Refused{"auth_not_a_record", with("auth", "true"), "invalid type: boolean `true`, expected struct Credentials"},
        test::Refused{"destination_empty_array", R"({"url":"http://a/","destination":[]})",
                "invalid length 0, expected struct Destination with 3 elements"},
        test::Refused{"destination_dir_number", R"({"url":"http://a/","destination":{"dir":5}})",
                "invalid type: integer `5`, expected path string"},
        test::Refused{"destination_conflict", R"({"url":"http://a/","destination":{"dir":"","conflict":"skip"}})",
                "unknown variant `skip`, expected one of `rename`, `overwrite`, `fail`"},
        test::Refused{"destination_too_long", R"({"url":"http://a/","destination":["/d",null,"fail",1]})",
                "invalid length 4, expected fewer elements in array"},
        test::Refused{"checksum_array_of_one", with("checksum", R"(["md5"])"),
                "invalid length 1, expected struct ExpectedChecksum with 2 elements"},
        test::Refused{"checksum_algo", with("checksum", R"({"algo":"sha512","hex":"00"})"),
                "unknown variant `sha512`, expected one of `md5`, `sha1`, `sha256`"},
        test::Refused{"checksum_without_hex", with("checksum", R"({"algo":"md5"})"), "missing field `hex`"},
        test::Refused{"relay_source_without_format", with("relay_source", R"({"pageUrl":"p"})"), "missing field `formatId`"},
        test::Refused{"relay_source_array_of_one", with("relay_source", R"(["p"])"),
                "invalid length 1, expected struct RelaySource with 2 elements"},
        test::Refused{"proxy_without_type", with("proxy", "{}"), "missing field `type`"}),
    [](const ::testing::TestParamInfo<test::Refused>& info) { return std::string(info.param.name); });

TEST(DownloadRequestRead, AcceptedForms) {
  auto connections = read_tree<DownloadRequest>(with("connections", "0"));
  ASSERT_TRUE(connections);
  // Zero is a valid value and the same as the default, so a reader of the request cannot tell it
  // from a missing key.
  EXPECT_EQ(connections->connections, 0);

  // A variant may also be written as an object with the variant as its only key. The payload must
  // be null, since POST carries no data; the refused cases show 1 in its place.
  auto post = read_tree<DownloadRequest>(with("method", R"({"POST":null})"));
  ASSERT_TRUE(post) << post.error().message();
  EXPECT_EQ(post->method, HttpMethod::Post);

  auto window = read_tree<DownloadRequest>(with("window", "[100,50]"));
  ASSERT_TRUE(window);
  // The pair is kept in the order given, and a second number below the first is not refused on
  // reading.
  EXPECT_EQ(window->window, (std::pair<std::uint64_t, std::uint64_t>{100, 50}));

  // The password key is required, but its text may be empty. The scheme falls back to Auto when
  // left out, in the object form and in the array form below.
  auto auth = read_tree<DownloadRequest>(with("auth", R"({"username":"u","password":""})"));
  ASSERT_TRUE(auth);
  EXPECT_EQ(auth->auth, (Credentials{"u", "", AuthScheme::Auto}));

  auto auth_array = read_tree<DownloadRequest>(with("auth", R"(["u","p"])"));
  ASSERT_TRUE(auth_array);
  EXPECT_EQ(auth_array->auth, (Credentials{"u", "p", AuthScheme::Auto}));

  // Unknown keys are skipped without an error, so the camel-case spelling leaves speed_limit at 0.
  // Only relay_source uses camel-case keys of its own.
  auto unknown = read_tree<DownloadRequest>(with("speedLimit", "5"));
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->speed_limit, 0u);

  auto folder = read_tree<DownloadRequest>(R"({"url":"http://a/","destination":{"dir":""}})");
  ASSERT_TRUE(folder);
  // An empty folder passes the reader, so code that uses the destination has to deal with it.
  EXPECT_EQ(folder->destination.dir, "");
}

// The stored form is the one the URL parser produces, not the text that came in. Scheme and host
// are lower-cased, an empty path becomes "/" and the scheme's default port, here 80, is dropped.
TEST(DownloadRequestRead, UrlsAreKeptInTheParsersSerialisation) {
  auto r = read_tree<DownloadRequest>(
      R"({"url":"HTTPS://EXAMPLE.COM","mirrors":["HTTP://Mirror.Example.COM:80"],"destination":{"dir":"/d"}})");
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->url, "https://example.com/");
  EXPECT_EQ(r->mirrors, std::vector<std::string>{"http://mirror.example.com/"});
  // Checking the written text as well shows that the normalised form is what gets stored, so a
  // later read gives the same strings.
  const std::string text = stored_text(*r);
  EXPECT_NE(text.find(R"("url":"https://example.com/")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("mirrors":["http://mirror.example.com/"])"), std::string::npos) << text;
}

// Absent values are written as null and defaults are written out, so a stored record always has
// the full set of keys. The order is that of the bytes: "auth" comes first although the URL is the
// first field, and nested objects are sorted the same way.
TEST(DownloadRequestWrite, EveryKeyInByteOrderWithAbsentValuesAsNull) {
  auto r = read_tree<DownloadRequest>(minimal);
  ASSERT_TRUE(r);
  EXPECT_EQ(stored_text(*r),
            R"({"auth":null,"body":null,"checksum":null,"connections":0,"cookies":null,)"
            R"("destination":{"conflict":"rename","dir":"/d","file_name":null},"expect_file":false,"headers":[],)"
            R"("http":"http1_only","max_request_size":null,"max_retries":null,"method":"GET","mirrors":[],"proxy":null,)"
            R"("referer":null,"relay_item":null,"relay_source":null,"speed_limit":0,"url":"http://a/",)"
            R"("use_server_timestamp":false,"user_agent":null,"window":null})");
}

TEST(DownloadRequestWrite, AFullRequestReadsBackEqualOnBothRoads) {
  const DownloadRequest r = full_request();
  auto tree = json::write_value(r);
  ASSERT_TRUE(tree) << tree.error().message();
  // One entry for each field, the same number that the array messages name.
  EXPECT_EQ(tree->as_object()->size(), 22u);
  auto from_tree = json::read_value<DownloadRequest>(*tree);
  ASSERT_TRUE(from_tree) << from_tree.error().message();
  EXPECT_EQ(*from_tree, r);

  const std::string stored = json::to_text(*tree);
  // The nested keys are sorted too, password before scheme before username, and the empty password
  // stays "".
  EXPECT_TRUE(stored.starts_with(R"({"auth":{"password":"","scheme":"ntlm","username":"user"},"body":"a=1&b=2",)")) << stored;
  EXPECT_NE(stored.find(R"("checksum":{"algo":"sha256","hex":"ABCDEF"})"), std::string::npos);
  // The proxy's variant is stored as a "type" key beside its fields, and its missing password as
  // null.
  EXPECT_NE(stored.find(R"("proxy":{"password":null,"type":"socks5","url":"socks5h://127.0.0.1:1080","username":"pu"})"),
            std::string::npos);
  EXPECT_NE(stored.find(R"("relay_source":{"formatId":"137","pageUrl":"https://video.example.com/watch"})"),
            std::string::npos);
  EXPECT_NE(stored.find(R"("window":[100,50])"), std::string::npos);
  EXPECT_NE(stored.find(R"("speed_limit":18446744073709551615)"), std::string::npos);

  // Text written directly keeps the field order.
  auto text = json::write_text(r);
  ASSERT_TRUE(text);
  // Here the URL and the mirrors come first, as in the field list. Code that compares stored text
  // must therefore not mix the two ways of writing, though both read back to the same request.
  EXPECT_TRUE(text->starts_with(R"({"url":"https://example.com/file.zip","mirrors":[)")) << *text;
  auto from_text = json::read_text<DownloadRequest>(*text);
  ASSERT_TRUE(from_text) << from_text.error().message();
  EXPECT_EQ(*from_text, r);
}

// A folder path may hold bytes that are not UTF-8, which JSON text cannot carry. The write fails
// as a whole; replacing the bytes would store a path to a different folder.
TEST(DownloadRequestWrite, AFolderThatIsNotUtf8FailsTheWrite) {
  DownloadRequest r;
  r.url = "http://a/";
  r.destination.dir = std::string("/d/\xff\xfe");
  auto v = json::write_value(r);
  ASSERT_FALSE(v);
  EXPECT_EQ(v.error().message(), "path contains invalid UTF-8 characters");
}

// The caller owns the position and passes it back in; each call searches from there and moves it
// past the pair it returns. Names must match in full apart from case, so "Referrer" and "referer "
// with a trailing blank are passed over, and the second call goes on to index 4.
TEST(NextRefererHeader, StepsThroughRefererPairsInAnyAsciiCase) {
  const std::vector<HeaderPair> headers = {
      {"Accept", "*/*"}, {"REFERER", "https://a/"}, {"Referrer", "x"}, {"referer ", "y"}, {"rEfErEr", "https://b/"}, {"X", ""}};
  std::size_t pos = 0;
  const HeaderPair* first = next_referer_header(headers, pos);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->second, "https://a/");
  const HeaderPair* second = next_referer_header(headers, pos);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->second, "https://b/");
  EXPECT_EQ(next_referer_header(headers, pos), nullptr);
  // When nothing is left the position stands at the end of the list. Calling again gives null once
  // more and does not move it, so a loop can stop on the null alone.
  EXPECT_EQ(pos, headers.size());
  EXPECT_EQ(next_referer_header(headers, pos), nullptr);
  EXPECT_EQ(pos, headers.size());

  // With an empty list the start is already the end, so the position stays 0.
  std::size_t none = 0;
  EXPECT_EQ(next_referer_header({}, none), nullptr);
  EXPECT_EQ(none, 0u);
}

}  // namespace
}  // namespace nuvex::engine::records
