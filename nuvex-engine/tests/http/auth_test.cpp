#include <gtest/gtest.h>

#include <ostream>

#include "nuvex-engine/http/client/auth.hpp"
#include "nuvex-engine/tests/http/support/contexts.hpp"

namespace nuvex::engine::http {
namespace {

using records::AuthScheme;

struct ChoiceCase {
  const char* name;
  AuthScheme setting;
  std::vector<std::string> challenges;
  ChosenScheme chosen;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class ChosenSchemeTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChosenSchemeTest, FollowsTheSettingAndThePreference) {
  EXPECT_EQ(chosen_scheme(GetParam().setting, GetParam().challenges), GetParam().chosen);
}

const ChoiceCase kChoices[] = {
    {"AutoNtlmOverBasic", AuthScheme::Auto, {"Basic realm=\"r\"", "NTLM"}, ChosenScheme::Ntlm},
    {"AutoDigestOverNtlm", AuthScheme::Auto, {"NTLM", "Basic realm=\"r\"", "Digest realm=\"r\""}, ChosenScheme::Digest},
    {"AutoBasicAlone", AuthScheme::Auto, {"  bAsIc realm=\"r\""}, ChosenScheme::Basic},
    {"AutoNegotiateFirstInOneValue", AuthScheme::Auto, {"Negotiate, NTLM"}, ChosenScheme::None},
    {"BasicRefusesDigest", AuthScheme::Basic, {"Digest realm=\"r\""}, ChosenScheme::None},
    {"DigestRefusesBasic", AuthScheme::Digest, {"Basic realm=\"r\""}, ChosenScheme::None},
    {"NtlmRefusesBasicAndDigest", AuthScheme::Ntlm, {"Basic realm=\"r\"", "Digest realm=\"r\""}, ChosenScheme::None},
    {"NtlmTakesNtlm", AuthScheme::Ntlm, {"Basic realm=\"r\"", "ntlm"}, ChosenScheme::Ntlm},
};
INSTANTIATE_TEST_SUITE_P(Cases, ChosenSchemeTest, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SplitNtlmUser, BackslashDecidesThenAtSign) {
  EXPECT_EQ(split_ntlm_user("CORP\\ann"), (NtlmUser{"CORP", "ann"}));
  EXPECT_EQ(split_ntlm_user("ann@corp.example"), (NtlmUser{"corp.example", "ann"}));
  EXPECT_EQ(split_ntlm_user("ann@x\\y"), (NtlmUser{"ann@x", "y"}));
  EXPECT_EQ(split_ntlm_user("ann"), (NtlmUser{"", "ann"}));
}

struct LoginCase {
  const char* name;
  AuthScheme scheme;
  const char* url;
  bool ntlm_in_use;
  std::optional<ServerLogin> login;
};
void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

class ServerLoginTest : public ::testing::TestWithParam<LoginCase> {};

// Which login libcurl is handed: Basic goes out unasked over https only, nothing goes outside the
// download's own sources, NTLM alone carries the domain in libcurl's form.
TEST_P(ServerLoginTest, IsChosenFromTheSchemeTheUrlAndTheNtlmState) {
  const LoginCase& c = GetParam();
  auto request = test::request_for("https://files.example/f");
  request.mirrors = {"http://mirror.example/f"};
  request.auth = records::Credentials{"ann@CORP", "pw1", c.scheme};
  auto context = test::context_for(request);
  context->ntlm_in_use().store(c.ntlm_in_use || c.scheme == AuthScheme::Ntlm);
  EXPECT_EQ(server_login(*context, c.url), c.login);
}

ServerLogin login(bool basic, bool digest, bool ntlm, bool after_challenge, std::string user = "ann@CORP") {
  return ServerLogin{basic, digest, ntlm, after_challenge, std::move(user), "pw1"};
}

const LoginCase kLogins[] = {
    {"BasicOverHttpsAtOnce", AuthScheme::Basic, "https://files.example/g", false, login(true, false, false, false)},
    {"BasicOverHttpWaits", AuthScheme::Basic, "http://mirror.example/f", false, login(true, false, false, true)},
    {"DigestWaits", AuthScheme::Digest, "https://files.example/g", false, login(false, true, false, true)},
    {"AutoOffersAll", AuthScheme::Auto, "https://files.example/g", false, login(true, true, true, false)},
    {"AutoAfterNtlmIsNtlm", AuthScheme::Auto, "https://files.example/g", true, login(false, false, true, false, "CORP\\ann")},
    {"NtlmSplitsTheUser", AuthScheme::Ntlm, "https://files.example/g", false, login(false, false, true, false, "CORP\\ann")},
    {"OtherOriginGetsNothing", AuthScheme::Basic, "https://elsewhere.example/f", false, std::nullopt},
    {"OtherPortGetsNothing", AuthScheme::Auto, "https://files.example:8443/f", false, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Cases, ServerLoginTest, ::testing::ValuesIn(kLogins),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ServerLogin, NoCredentialsNoLogin) {
  auto context = test::context_for(test::request_for("https://files.example/f"));
  EXPECT_EQ(server_login(*context, "https://files.example/f"), std::nullopt);
}

}  // namespace
}  // namespace nuvex::engine::http
