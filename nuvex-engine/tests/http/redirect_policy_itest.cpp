/*
 * Checks what the client does with a 302 when following is on or off, and how https-only mode
 * treats plain addresses. The fixture's HTTPS server plays the origin and a second, plain server
 * plays the forbidden target. Request counts on the target prove that a refused address was not
 * contacted at all.
 */
#include <gtest/gtest.h>

#include "nuvex-engine/http/client/http_client.hpp"
#include "testing/http_server/gtest_fixture.hpp"

// The client's redirect switch and its https-only mode.
namespace nuvex::engine::http {
namespace {

using testing::http_server::Content;
using testing::http_server::Reply;
using testing::http_server::ScriptedHttpsServerTest;
using testing::http_server::ScriptedServer;

class RedirectPolicyTest : public ScriptedHttpsServerTest {
 protected:
  HttpClient client(bool follow, bool https_only) {
    ClientSettings settings;
    // The scripted server's certificate is signed by the fixture's own authority, so the client
    // has to be given that CA file for the handshake to succeed.
    settings.tls.ca_file = ca_file();
    settings.follow_redirects = follow;
    settings.https_only = https_only;
    auto built = build_http_client(settings);
    EXPECT_TRUE(built.has_value());
    return std::move(*built);
  }
  static HttpRequest get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
  }
};

TEST_F(RedirectPolicyTest, WithoutFollowingTheRedirectAnswerReachesTheCaller) {
  server().serve("/end", Content::of("end"));
  // Both clients in this test request /r, and both must receive the 302.
  server().script("/r", {Reply::redirect_to("/end", 302)}, Reply::redirect_to("/end", 302));

  auto held = client(false, true).send(get(server().url("/r")));
  ASSERT_TRUE(held.has_value()) << error_chain_text(held.error());
  EXPECT_EQ(held->status(), 302);
  ASSERT_NE(held->headers().first("location"), nullptr);
  EXPECT_EQ(*held->headers().first("location"), "/end");
  EXPECT_EQ(held->url(), server().url("/r"));
  // This has to be checked before the second client runs, because that one does reach /end.
  EXPECT_EQ(server().requests_for("/end").size(), 0u);

  auto followed = client(true, true).send(get(server().url("/r")));
  ASSERT_TRUE(followed.has_value()) << error_chain_text(followed.error());
  EXPECT_EQ(followed->status(), 200);
  // After following, the response reports the address it finally came from, while the held answer
  // kept the address that was asked for.
  EXPECT_EQ(followed->url(), server().url("/end"));
}

TEST_F(RedirectPolicyTest, HttpsOnlyRefusesPlainAddressesAndRedirectsToThem) {
  auto plain = ScriptedServer::serving("/f", Content::of("plain"));
  auto refused = client(true, true).send(get(plain->url("/f")));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, ClientErrorKind::Build) << error_chain_text(refused.error());
  EXPECT_EQ(plain->request_count(), 0u);

  // The first hop is valid HTTPS, so the refusal here can come only from checking the redirect
  // target. It carries the same Build kind as a plain address given directly; the text tells the
  // two apart.
  server().script("/down", {Reply::redirect_to(plain->url("/f"))});
  auto downgraded = client(true, true).send(get(server().url("/down")));
  ASSERT_FALSE(downgraded.has_value());
  EXPECT_EQ(downgraded.error().kind, ClientErrorKind::Build) << error_chain_text(downgraded.error());
  EXPECT_EQ(downgraded.error().text, "redirect refused");
  EXPECT_EQ(plain->request_count(), 0u);

  // Without the switch a plain address is served as before.
  auto allowed = client(true, false).send(get(plain->url("/f")));
  ASSERT_TRUE(allowed.has_value()) << error_chain_text(allowed.error());
  EXPECT_EQ(allowed->status(), 200);
}

}  // namespace
}  // namespace nuvex::engine::http
