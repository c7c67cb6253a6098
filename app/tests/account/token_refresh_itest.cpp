#include <gtest/gtest.h>

#include <thread>

#include "app/account/service_client.hpp"
#include "app/account/token_refresh.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "support/service_home.hpp"

namespace nuvex::app::account {
namespace {

using nuvex::testing::account_service::RawReply;
using nuvex::testing::account_service::RefreshAnswer;
using testing::ServiceHome;

// The path is matched without its query, so a token request with another grant type would count
// too.
std::size_t refreshes(const ServiceHome& s) { return s.service->requests_for("/auth/v1/token").size(); }

TEST(RefreshAccessToken, RefreshesOnlyWithinAMinuteOfExpiry) {
  ServiceHome s;
  // The account's clock stands still, so 61 seconds is just outside the window and the 60 set
  // below is just inside it.
  const Sess held = s.sign_in(61);
  EXPECT_EQ(refresh_access_token(*s.account), held.access);
  EXPECT_EQ(refreshes(s), 0u);

  s.account->set_session(testing::session_expiring(*s.home.clock, 60, held.access, held.refresh));
  auto fresh = refresh_access_token(*s.account);
  ASSERT_TRUE(fresh.has_value());
  EXPECT_NE(*fresh, held.access);
  EXPECT_EQ(refreshes(s), 1u);
  const auto log = s.service->requests_for("/auth/v1/token");
  EXPECT_EQ(log[0].target, "/auth/v1/token?grant_type=refresh_token");
  EXPECT_EQ(log[0].body, R"({"refresh_token":")" + held.refresh + R"("})");
  EXPECT_EQ(log[0].header("authorization"), std::nullopt);
  EXPECT_EQ(s.account->session()->access, *fresh);

  // This account points at a closed port, so what it loads can only come from the file.
  auto reloaded = s.home.account();
  reloaded->load_session();
  EXPECT_EQ(reloaded->session(), s.account->session()) << "the new session is sealed to disk";
}

TEST(RefreshAccessToken, EightCallersOnAnExpiredSessionShareOneRefresh) {
  ServiceHome s;
  s.sign_in(-5);
  // The held answer keeps the first refresh open while the other threads arrive. A caller that
  // runs only after the release must also get the new token without a second request.
  s.service->answer_refresh(RefreshAnswer::held);
  // Each thread writes its own slot and the vector never grows, so no lock is needed; the slots
  // are read after the joins.
  std::vector<std::optional<std::string>> tokens(8);
  std::vector<std::thread> callers;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    callers.emplace_back([&, i] { tokens[i] = refresh_access_token(*s.account); });
  }
  ASSERT_TRUE(s.service->wait_for_held(1));
  // Switched before the release, so that a request arriving later is answered and the joins can
  // end.
  s.service->answer_refresh(RefreshAnswer::session);
  s.service->release_held();
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(refreshes(s), 1u);
  for (const auto& token : tokens) {
    ASSERT_TRUE(token.has_value());
    EXPECT_EQ(*token, s.account->session()->access);
  }
}

TEST(RefreshAccessToken, KeepsTheSessionUnlessTheTokenIsRefused) {
  // Each row sets either `answer` or `raw`. Only 400, 401 and 403 refuse the token and drop the
  // session; a timeout, a rate limit, an outage or an unusable 200 says nothing about the token.
  struct Case {
    const char* name;
    std::optional<RefreshAnswer> answer;
    std::optional<RawReply> raw;
    bool kept;
  } cases[] = {
      {"400 refused", RefreshAnswer::refused, std::nullopt, false},
      {"401", std::nullopt, RawReply{401, "application/json", R"({"msg":"bad token"})"}, false},
      {"403", std::nullopt, RawReply{403, "application/json", R"({"msg":"forbidden"})"}, false},
      {"503 with an HTML page", RefreshAnswer::outage_page, std::nullopt, true},
      {"502 from a proxy", std::nullopt, RawReply{502, "text/html", "<html>Bad Gateway</html>"}, true},
      {"408", std::nullopt, RawReply{408, "text/plain", "timeout"}, true},
      {"429", std::nullopt, RawReply{429, "application/json", R"({"msg":"slow down"})"}, true},
      {"200 not JSON", RefreshAnswer::not_json, std::nullopt, true},
      {"200 without user", RefreshAnswer::no_user, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceHome s;
    const Sess held = s.sign_in(0);
    const std::string file = testing::read_file(s.home.session_file());
    if (c.answer) s.service->answer_refresh(*c.answer);
    if (c.raw) s.service->script_next("/auth/v1/token", *c.raw);
    EXPECT_EQ(refresh_access_token(*s.account), std::nullopt);
    EXPECT_EQ(refreshes(s), 1u);
    if (c.kept) {
      EXPECT_EQ(s.account->session(), held);
      EXPECT_EQ(testing::read_file(s.home.session_file()), file);
    } else {
      EXPECT_EQ(s.account->session(), std::nullopt);
      EXPECT_FALSE(std::filesystem::exists(s.home.session_file()));
    }
  }
}

TEST(RefreshAccessToken, OfflineKeepsTheSessionFileByteForByte) {
  testing::AccountHome home;
  auto account = home.account();
  // With 10 seconds left a refresh is due, and the closed port makes it fail without any answer.
  const Sess held = testing::session_expiring(*home.clock, 10);
  account->set_session(held);
  const std::string file = testing::read_file(home.session_file());
  EXPECT_EQ(refresh_access_token(*account), std::nullopt);
  EXPECT_EQ(account->session(), held);
  EXPECT_EQ(testing::read_file(home.session_file()), file);
  // Without a usable token the request ends with this text, although the session is still held.
  auto table = rest_request(*account, "GET", "vandu_pairings?id=eq.&select=android_device_id,revoked_at");
  ASSERT_FALSE(table.has_value());
  EXPECT_EQ(table.error(), "Signed out");
}

TEST(AccountSecrets, NoTokenPasswordOrKeyReachesALogLineOrAnErrorText) {
  // Declared before the home, so that lines logged during its setup are captured too.
  log::CapturedLog captured;
  ServiceHome s;
  std::vector<std::string> errors;
  const Sess held = s.sign_in(0);
  // The two answers that keep the session come first: the refusal drops it, and after that no
  // refresh token is left to send.
  s.service->answer_refresh(RefreshAnswer::outage_page);
  (void)refresh_access_token(*s.account);
  s.service->answer_refresh(RefreshAnswer::no_user);
  (void)refresh_access_token(*s.account);
  s.service->answer_refresh(RefreshAnswer::refused);
  (void)refresh_access_token(*s.account);
  // The user's password is "correct horse", so this sign-in fails and its error text can be
  // searched below.
  auto signed_in = post_json(*s.account, "/auth/v1/token?grant_type=password",
                             json::Object{{"email", "u1@example.test"}, {"password", "wrong horse"}});
  if (!signed_in) errors.push_back(signed_in.error());
  // A session that cannot be written: the folder is gone.
  std::filesystem::remove_all(s.home.folder());
  s.account->set_session(held);
  for (const std::string& secret :
       {held.access, held.refresh, s.service->api_key(), std::string("wrong horse"), std::string("correct horse")}) {
    SCOPED_TRACE(secret);
    EXPECT_FALSE(captured.contains(secret));
    for (const std::string& error : errors) EXPECT_EQ(error.find(secret), std::string::npos);
  }
  EXPECT_TRUE(captured.contains("session not saved")) << "the failed write is logged";
}

}  // namespace
}  // namespace nuvex::app::account
