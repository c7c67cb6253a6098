/*
 * Turns captured links into the JSON form of an engine request and reads that JSON back, so most
 * checks compare typed fields instead of text. The conversion cleans what came from outside: it
 * trims the address and drops headers, mirrors and texts that cannot be used. A link it cannot
 * convert gives either a bare address or null, and the typed request is then absent. The last test
 * covers the step that adds proxy and HTTP version from the settings.
 */
#include "nuvex-core/manager/jobs/capture_request.hpp"

#include <gtest/gtest.h>

#include <string>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "support/settings_fixture.hpp"

namespace nuvex::core::manager::jobs {
namespace {

namespace records = engine::records;

LinkRecord link_to(std::string url) {
  LinkRecord link;
  link.url = std::move(url);
  return link;
}

// A value that does not read back is reported with its JSON text, and an empty request is returned
// so that the test can go on. A fatal assertion is not possible here, since GoogleTest allows
// those just in functions returning void.
records::DownloadRequest read_back(const json::Value& value) {
  auto request = json::read_value<records::DownloadRequest>(value);
  EXPECT_TRUE(request.has_value()) << json::to_text(value);
  return request.value_or(records::DownloadRequest{});
}

// Fields the link leaves unset are still written as keys, hence the fixed count. The spaces around
// the address are gone, and the rest reads back as the defaults of a request.
TEST(RequestValueForCapture, WritesAllTwentyTwoKeysOfAPlainLink) {
  const json::Value value = request_value_for_capture(link_to("  https://example.com/a/file.zip  "));
  ASSERT_TRUE(value.is_object());
  EXPECT_EQ(value.as_object()->size(), 22u);
  records::DownloadRequest expected;
  expected.url = "https://example.com/a/file.zip";
  EXPECT_EQ(read_back(value), expected);
}

// Cookie and Host are removed from the list even though the link supplied them as ordinary
// headers.
TEST(RequestValueForCapture, KeepsOnlyTheCustomHeaderBesideCookieAndHost) {
  auto link = link_to("https://example.com/f");
  link.headers = {{"Cookie", "a=1"}, {"Host", "example.com"}, {"X-Custom", "v"}};
  link.cookies = "a=1";
  const auto request = read_back(request_value_for_capture(link));
  EXPECT_EQ(request.headers, (std::vector<records::HeaderPair>{{"X-Custom", "v"}}));
  EXPECT_EQ(request.cookies, "a=1");  // cookies travel in their own field
}

// The method is matched without regard to case: both "Post" and "GET" are understood. The body is
// still set on the link when the method changes, so it is the method that decides whether it is
// carried.
TEST(RequestValueForCapture, PostCarriesItsBodyAndAGetDoesNot) {
  auto link = link_to("https://example.com/f");
  link.method = "Post";
  link.body = "q=1&r=2";
  auto request = read_back(request_value_for_capture(link));
  EXPECT_EQ(request.method, records::HttpMethod::Post);
  EXPECT_EQ(request.body, "q=1&r=2");
  link.method = "GET";
  request = read_back(request_value_for_capture(link));
  EXPECT_EQ(request.method, records::HttpMethod::Get);
  EXPECT_EQ(request.body, std::nullopt);
}

// The user name decides. Without a password the credentials hold an empty one, and an empty user
// name gives no credentials although "pw" is still set on the link.
TEST(RequestValueForCapture, AUserNameGivesCredentialsWithTheAutomaticScheme) {
  auto link = link_to("https://example.com/f");
  link.username = "ann";
  auto request = read_back(request_value_for_capture(link));
  EXPECT_EQ(request.auth, (records::Credentials{"ann", "", records::AuthScheme::Auto}));
  link.password = "pw";
  request = read_back(request_value_for_capture(link));
  EXPECT_EQ(request.auth, (records::Credentials{"ann", "pw", records::AuthScheme::Auto}));
  link.username = "";
  request = read_back(request_value_for_capture(link));
  EXPECT_EQ(request.auth, std::nullopt);
}

TEST(RequestValueForCapture, CarriesMirrorsDestinationAndChecksum) {
  auto link = link_to("https://example.com/f");
  // The second mirror is no address and the fourth has a port above 65535; both are dropped, and
  // the others keep their order.
  link.mirrors = {"https://m1.example.com/f", "not a url", "http://m2.example.com:8080/f", "https://bad:99999/"};
  link.save_dir = "/data/in";
  link.file_name = "name.iso";
  link.referer = "https://example.com/page";
  link.user_agent = "Agent/1";
  // The algorithm prefix is split off and the hex digits are lowered, so 'A' reads back as 'a'.
  link.checksum = "md5:" + std::string(32, 'A');
  link.conflict = settings::ConflictAction::overwrite;
  const auto request = read_back(request_value_for_capture(link));
  EXPECT_EQ(request.mirrors, (std::vector<std::string>{"https://m1.example.com/f", "http://m2.example.com:8080/f"}));
  EXPECT_EQ(request.destination,
            (records::Destination{"/data/in", std::string("name.iso"), records::ConflictPolicy::Overwrite}));
  EXPECT_EQ(request.referer, "https://example.com/page");
  EXPECT_EQ(request.user_agent, "Agent/1");
  EXPECT_EQ(request.checksum, (records::ExpectedChecksum{records::ChecksumAlgo::Md5, std::string(32, 'a')}));
  EXPECT_EQ(request.connections, 0);
}

// The request has no question to ask by the time it is written, so "ask" becomes the policy that
// leaves an existing file alone.
TEST(RequestValueForCapture, AskAndRenameBothRename) {
  for (const auto action : {settings::ConflictAction::ask, settings::ConflictAction::rename}) {
    auto link = link_to("https://example.com/f");
    link.conflict = action;
    EXPECT_EQ(read_back(request_value_for_capture(link)).destination.conflict, records::ConflictPolicy::Rename);
  }
}

// The address keeps its outer spaces here, unlike a readable one, and the custom header is left
// out. The result has a single key and is not a full request, so the typed form is empty.
TEST(RequestValueForCapture, AnUnreadableAddressIsKeptAloneAndRaw) {
  auto link = link_to("  not a url ");
  link.headers = {{"X-Custom", "v"}};
  const json::Value value = request_value_for_capture(link);
  EXPECT_EQ(value, json::Value(json::Object{{"url", "  not a url "}}));
  EXPECT_EQ(request_for_capture(link, test::default_settings()), std::nullopt);
}

// Outside texts that would end a header line early never reach the request.
TEST(RequestValueForCapture, LineBreaksNeverReachTheRequest) {
  auto link = link_to("https://example.com/f");
  // A header with a line break in its value is dropped whole, not cut at the break, and so is one
  // without a name. The sound header between them must survive.
  link.headers = {{"X-Custom", "b\r\nX-Injected: 1"}, {"X-Ok", "1"}, {"", "empty name"}};
  link.cookies = "a=1\r\nX-Injected: 1";
  // The length is needed because of the zero byte: the address has 20 characters, then come the
  // zero and the x, 22 in all. Without it the string would end at the zero and look like a plain
  // address.
  link.referer = std::string("https://example.com/\0x", 22);
  link.user_agent = "Agent\n";
  const auto request = read_back(request_value_for_capture(link));
  EXPECT_EQ(request.headers, (std::vector<records::HeaderPair>{{"X-Ok", "1"}}));
  EXPECT_EQ(request.cookies, std::nullopt);
  EXPECT_EQ(request.referer, std::nullopt);
  EXPECT_EQ(request.user_agent, std::nullopt);
}

TEST(RequestValueForCapture, AFolderThatIsNotUtf8GivesNull) {
  auto link = link_to("https://example.com/f");
  // The byte FF does not occur in UTF-8, so the folder cannot be written as JSON text. The whole
  // value becomes null, not just the folder.
  link.save_dir = std::filesystem::path("/data/\xFF");
  EXPECT_TRUE(request_value_for_capture(link).is_null());
  EXPECT_EQ(request_for_capture(link, test::default_settings()), std::nullopt);
}

TEST(RequestForCapture, TakesProxyAndHttpVersionFromTheSettings) {
  auto s = test::default_settings();
  s.proxy.mode = settings::ProxyMode::socks5;
  s.proxy.address = "127.0.0.1:1080";
  s.connection.http_version = settings::HttpVersion::auto_;
  // Retries and user agent are set so that copying them into the request would show up in the
  // checks below.
  s.downloads.max_retries = 3;
  s.connection.user_agent = "Configured/1";
  auto link = link_to("https://example.com/f");
  const auto request = request_for_capture(link, s);
  ASSERT_TRUE(request.has_value());
  // The address in the settings has no scheme; socks5h is put in front, the form that leaves host
  // name lookup to the proxy.
  EXPECT_EQ(
      request->proxy,
      (records::ProxyConfig{records::ProxyConfig::Socks5{"socks5h://127.0.0.1:1080", std::nullopt, std::nullopt}}));
  EXPECT_EQ(request->http, records::HttpPreference::Auto);
  // Retries and the user agent are the engine job's to apply.
  EXPECT_EQ(request->max_retries, std::nullopt);
  EXPECT_EQ(request->user_agent, std::nullopt);
  EXPECT_EQ(request->url, "https://example.com/f");
}

}  // namespace
}  // namespace nuvex::core::manager::jobs
