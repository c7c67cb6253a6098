#include <gtest/gtest.h>

#include <regex>

#include "app/account/browser_sign_in.hpp"
#include "app/account/proof_key.hpp"
#include "nuvex-base/url/url.hpp"

namespace nuvex::app::account {
namespace {

TEST(ProofKey, VerifierChallengeAndStateHaveTheirForms) {
  for (int i = 0; i < 50; ++i) {
    const std::string verifier = new_code_verifier();
    EXPECT_TRUE(std::regex_match(verifier, std::regex("[0-9a-f]{64}"))) << verifier;
    const std::string challenge = code_challenge(verifier).value();
    EXPECT_TRUE(std::regex_match(challenge, std::regex("[A-Za-z0-9_-]{43}"))) << challenge;
    EXPECT_TRUE(std::regex_match(new_attempt_state(), std::regex("[0-9a-f]{32}")));
  }
  EXPECT_NE(new_code_verifier(), new_code_verifier());
  EXPECT_NE(new_attempt_state(), new_attempt_state());
}

// RFC 7636, appendix B.
TEST(ProofKey, TheChallengeIsTheBase64urlOfSha256) {
  EXPECT_EQ(code_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk").value(),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(AuthorizationAddress, EncodesTheRedirectsColonAndSlashesAndKeepsItsDots) {
  const std::string address = authorization_address("https://accounts.example.test", "google",
                                                    redirect_address(47830, "0123abcd"), "abc-_DEF");
  EXPECT_EQ(address,
            "https://accounts.example.test/auth/v1/authorize?provider=google&redirect_to=http%3A%2F%2F127.0.0.1%3A47830"
            "%2Fauth%2Fcallback%3Fstate%3D0123abcd&code_challenge=abc-_DEF&code_challenge_method=s256");
}

TEST(QueryParam, DecodesTheFirstPairOfTheName) {
  struct Case {
    const char* target;
    const char* name;
    std::optional<std::string> value;
  } cases[] = {
      {"/auth/callback?code=abc&state=x", "code", "abc"},
      {"/auth/callback?error_description=User+cancelled", "error_description", "User cancelled"},
      {"/auth/callback?code=a%2Fb%3D&code=second", "code", "a/b="},
      {"/auth/callback?code", "code", ""},
      {"/auth/callback?&&code=&x", "code", ""},
      {"/auth/callback?c%6Fde=yes", "code", "yes"},
      {"/auth/callback?code=%FF", "code", "\xEF\xBF\xBD"},
      {"/auth/callback", "code", std::nullopt},
      {"/auth/callback?state=1#code=2", "code", std::nullopt},
      {"/auth/callback?Code=1", "code", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    auto url = url::Url::parse(c.target, "http://127.0.0.1/").value();
    EXPECT_EQ(query_param(url, c.name), c.value);
  }
}

}  // namespace
}  // namespace nuvex::app::account
