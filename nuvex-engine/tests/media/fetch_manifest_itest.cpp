/*
 * Fetches manifests over real HTTP from a scripted loopback server and checks the text, the final
 * address and the errors. Each test scripts the server's replies first, then calls one helper that
 * builds a client and fetches a single address. Tables cover refused statuses and the size limit,
 * and the last test covers addresses that name a local file.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "nuvex-engine/http/client/http_client.hpp"
#include "nuvex-engine/media/fetch_manifest.hpp"
#include "testing/http_server/gtest_fixture.hpp"

namespace nuvex::engine::media {
namespace {

using records::EngineError;
using testing::http_server::Content;
using testing::http_server::Reply;
using testing::http_server::ScriptedServerTest;

// The proxy is set to none, so that requests go straight to the loopback server.
http::HttpClient loopback_client() {
  http::ClientSettings settings;
  settings.proxy.value = records::ProxyConfig::None{};
  settings.user_agent = "Vandu-test/1";
  return http::build_http_client(settings).value();
}

// Builds a new client for each call, so connections are not carried from one fetch to the next.
// The address must parse as a URL, or value() throws before anything is fetched.
std::expected<FetchedManifest, EngineError> fetch(const std::string& address) {
  http::HeaderMap headers;
  headers.append("Accept", "*/*");
  return fetch_manifest(loopback_client(), headers, url::Url::parse(address).value());
}

class FetchManifest : public ScriptedServerTest {};

TEST_F(FetchManifest, ReturnsTheTextAndTheAddressAfterRedirects) {
  server().serve("/new/index.m3u8", Content::of("#EXTM3U\n"));
  server().script("/old/index.m3u8", {Reply::redirect_to("/new/index.m3u8", 302)});
  const auto got = fetch(server().url("/old/index.m3u8"));
  ASSERT_TRUE(got.has_value()) << records::debug_text(got.error());
  EXPECT_EQ(got->text, "#EXTM3U\n");
  // The final address matters because relative URLs inside a manifest resolve against the place it
  // was served from, not the one first asked for.
  EXPECT_EQ(got->final_url.href(), server().url("/new/index.m3u8"));
  const auto requests = server().requests_for("/old/index.m3u8");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
}

// The byte FF cannot occur in UTF-8. It becomes U+FFFD, which is the three bytes EF BF BD, so one
// bad byte does not fail the fetch and the text may come out longer than the body.
TEST_F(FetchManifest, InvalidUtf8IsReplaced) {
  server().serve("/m.mpd", Content::of("<MPD a=\"\xff\"/>"));
  const auto got = fetch(server().url("/m.mpd"));
  ASSERT_TRUE(got.has_value()) << records::debug_text(got.error());
  EXPECT_EQ(got->text, "<MPD a=\"\xEF\xBF\xBD\"/>");
}

struct StatusCase {
  int status;
  EngineError error;
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.status; }

// The server fixture is already a GoogleTest fixture, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class FetchManifestStatus : public ScriptedServerTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(FetchManifestStatus, IsRefusedByItsStatus) {
  server().script("/m.m3u8", {Reply::with_status(GetParam().status, "no")});
  const auto got = fetch(server().url("/m.m3u8"));
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), GetParam().error);
}

// 401 and 407 both ask for credentials and share one error; the other statuses keep their number.
const StatusCase kStatusCases[] = {
    {401, EngineError::auth_required()},
    {407, EngineError::auth_required()},
    {404, EngineError::http(404)},
    {503, EngineError::http(503)},
};
INSTANTIATE_TEST_SUITE_P(Statuses, FetchManifestStatus, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::to_string(info.param.status); });

struct SizeCase {
  const char* name;
  std::uint64_t size;
  bool chunked;
  bool fits;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class FetchManifestSize : public ScriptedServerTest, public ::testing::WithParamInterface<SizeCase> {};

// 16 MiB is the most, whether the length is announced or the body simply keeps coming.
TEST_P(FetchManifestSize, SixteenMebibytesAreTheMost) {
  const SizeCase& c = GetParam();
  server().serve("/big.m3u8", Content::of(std::string(c.size, '#')));
  // A chunked reply announces no length, so the limit can only be noticed by counting the bytes as
  // they arrive.
  if (c.chunked) server().script("/big.m3u8", {Reply().chunked(64 * 1024)});
  // An announced length past the limit is refused from the head: the server holds the body
  // back, so a read of it would end only with the read time-out.
  if (!c.chunked && !c.fits) server().script("/big.m3u8", {Reply().stall_after(0)});
  const auto got = fetch(server().url("/big.m3u8"));
  if (c.fits) {
    ASSERT_TRUE(got.has_value()) << records::debug_text(got.error());
    EXPECT_EQ(got->text.size(), c.size);
  } else {
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), EngineError::unsupported("manifest too large"));
  }
}

// 16 MiB is 16 x 1048576 = 16777216 bytes. That size is still accepted, and a single byte more is
// refused, on both ways of sending.
const SizeCase kSizeCases[] = {
    {"AnnouncedAtTheLimit", 16'777'216, false, true},
    {"AnnouncedPastTheLimit", 16'777'217, false, false},
    {"ChunkedAtTheLimit", 16'777'216, true, true},
    {"ChunkedPastTheLimit", 16'777'217, true, false},
};
INSTANTIATE_TEST_SUITE_P(Sizes, FetchManifestSize, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A manifest address, or a redirect, naming a local file is refused by the client's protocol
// policy before anything is opened.
TEST_F(FetchManifest, AFileAddressIsNeverRead) {
  const auto direct = fetch("file:///etc/passwd");
  ASSERT_FALSE(direct.has_value());
  EXPECT_TRUE(direct.error().is(records::EngineErrorKind::Network)) << records::debug_text(direct.error());

  // The first address is plain HTTP here, so the refusal has to happen when the redirect is
  // followed and not only when the request is made.
  server().script("/m.m3u8", {Reply::redirect_to("file:///etc/passwd", 302)});
  const auto redirected = fetch(server().url("/m.m3u8"));
  ASSERT_FALSE(redirected.has_value());
  EXPECT_TRUE(redirected.error().is(records::EngineErrorKind::Network)) << records::debug_text(redirected.error());
}

}  // namespace
}  // namespace nuvex::engine::media
