#include <gtest/gtest.h>

#include <fstream>

#include "app/account/key_store.hpp"
#include "app/account/password_sign_in.hpp"
#include "app/account/relay_provider.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/stored_values.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "support/service_home.hpp"

namespace nuvex::app::account {
namespace {

using nuvex::testing::account_service::RawReply;
using nuvex::testing::account_service::StandInUser;
using testing::AccountHome;
using testing::ServiceHome;

std::string sent_text(const std::string& body, std::string_view key) {
  auto parsed = json::parse(body);
  if (!parsed) return "<not JSON>";
  const json::Value* v = parsed->find(key);
  return v != nullptr && v->is_string() ? *v->as_string() : std::string("<none>");
}

// Sign-in and sign-up send the same body: the e-mail without white space around it (a line break
// included), the password exactly as typed.
TEST(PasswordSignIn, SendsTheEmailTrimmedAndThePasswordAsTyped) {
  for (bool sign_up_instead : {false, true}) {
    SCOPED_TRACE(sign_up_instead ? "sign-up" : "sign-in");
    ServiceHome s;
    s.service->add_user(StandInUser{"u-2", "spaced@example.test", "  pass word ", json::Object{}});
    const std::string email = sign_up_instead ? " \tnew@example.test\n" : "  spaced@example.test\r\n";
    const std::string password = sign_up_instead ? " new pass " : "  pass word ";
    if (sign_up_instead) {
      auto signed_in = sign_up(*s.account, email, password);
      ASSERT_TRUE(signed_in.has_value()) << signed_in.error();
      EXPECT_TRUE(*signed_in);
    } else {
      auto done = sign_in(*s.account, email, password);
      ASSERT_TRUE(done.has_value()) << done.error();
    }
    const auto sent = s.service->requests_for(sign_up_instead ? "/auth/v1/signup" : "/auth/v1/token");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent_text(sent[0].body, "email"), sign_up_instead ? "new@example.test" : "spaced@example.test");
    EXPECT_EQ(sent_text(sent[0].body, "password"), password);
    EXPECT_FALSE(sent[0].header("authorization").has_value());
    ASSERT_TRUE(s.account->session().has_value());
    EXPECT_TRUE(std::filesystem::exists(s.home.session_file()));
    // Completing the sign-in records this computer for the new user.
    EXPECT_EQ(s.service->device_rows().size(), 1u);
    const std::string saved = testing::read_file(s.home.session_file());
    EXPECT_EQ(saved.find(password), std::string::npos) << "the password is never stored";
  }
}

TEST(PasswordSignIn, AWrongPasswordGivesTheServicesTextAndKeepsTheSession) {
  ServiceHome s;
  const Sess held = s.sign_in();
  auto done = sign_in(*s.account, "u1@example.test", "wrong");
  ASSERT_FALSE(done.has_value());
  EXPECT_EQ(done.error(), "Invalid login credentials");
  EXPECT_EQ(s.account->session(), held);
}

TEST(PasswordSignIn, AReplyWithoutAUserKeepsTheOldSession) {
  ServiceHome s;
  const Sess held = s.sign_in();
  s.service->script_next("/auth/v1/token",
                         RawReply{200, "application/json", R"({"access_token":"a","refresh_token":"r","user":null})"});
  auto done = sign_in(*s.account, "u1@example.test", "correct horse");
  ASSERT_FALSE(done.has_value());
  EXPECT_EQ(done.error(), "No user returned");
  EXPECT_EQ(s.account->session(), held);
  EXPECT_TRUE(s.service->requests_for("/rest/v1/vandu_devices").empty());
}

TEST(PasswordSignUp, WithoutASessionNothingChanges) {
  struct Case {
    const char* name;
    bool confirm;                    // the stand-in waits for the address to be confirmed
    std::optional<RawReply> script;  // or answers this
  } cases[] = {
      {"confirmation pending", true, std::nullopt},
      {"a reply that is not JSON", false, RawReply{200, "text/plain", "account made"}},
      {"an object without access_token", false, RawReply{200, "application/json", R"({"id":"u-9"})"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceHome s;
    const Sess held = s.sign_in();
    s.service->set_confirm_signups(c.confirm);
    if (c.script) s.service->script_next("/auth/v1/signup", *c.script);
    auto signed_in = sign_up(*s.account, "fresh@example.test", "long enough");
    ASSERT_TRUE(signed_in.has_value()) << signed_in.error();
    EXPECT_FALSE(*signed_in);
    EXPECT_EQ(s.account->session(), held);
  }
}

TEST(PasswordSignUp, AnAddressInUseGivesTheServicesText) {
  ServiceHome s;
  auto signed_in = sign_up(*s.account, "u1@example.test", "long enough");
  ASSERT_FALSE(signed_in.has_value());
  EXPECT_EQ(signed_in.error(), "User already registered");
}

TEST(PasswordRecover, AnUnknownAddressIsAnsweredLikeAKnownOne) {
  for (const char* email : {"u1@example.test", " nobody@example.test "}) {
    SCOPED_TRACE(email);
    ServiceHome s;
    EXPECT_TRUE(recover(*s.account, email).has_value());
    const auto sent = s.service->requests_for("/auth/v1/recover");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent_text(sent[0].body, "email"), std::string(text::trim(email)));
  }
}

TEST(PasswordRecover, AnUnreachableServiceSaysSo) {
  AccountHome home;
  auto done = recover(*home.account(), "a@example.test");
  ASSERT_FALSE(done.has_value());
  EXPECT_TRUE(done.error().starts_with("Couldn't reach Vandu accounts: ")) << done.error();
}

// A relay of the test's own, its switch on and stored through the account.
struct SwitchedOnRelay {
  engine::relay::Relay relay;
  explicit SwitchedOnRelay(const std::shared_ptr<AccountState>& account) {
    relay.set_account(relay_account(account));
    relay.set_enabled(true);
  }
};

TEST(SignOut, SignedOutSendsNothingYetTurnsTheRelayOffAndDeletesTheLeftovers) {
  ServiceHome s;
  SwitchedOnRelay r(s.account);
  ASSERT_EQ(load_value(*s.account, engine::relay::kRelayEnabledKey), "1");
  std::ofstream(s.home.session_file()) << "a stray file";
  sign_out(*s.account, r.relay);
  EXPECT_FALSE(r.relay.enabled());
  EXPECT_FALSE(load_value(*s.account, engine::relay::kRelayEnabledKey).has_value());
  EXPECT_FALSE(std::filesystem::exists(s.home.session_file()));
  EXPECT_TRUE(s.service->requests().empty());
}

TEST(SignOut, SendsTheLogoutWithTheOldToken) {
  ServiceHome s;
  const Sess held = s.sign_in();
  SwitchedOnRelay r(s.account);
  sign_out(*s.account, r.relay);
  EXPECT_FALSE(s.account->session().has_value());
  EXPECT_FALSE(std::filesystem::exists(s.home.session_file()));
  EXPECT_FALSE(r.relay.enabled());
  const auto sent = s.service->requests_for("/auth/v1/logout");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("authorization"), "Bearer " + held.access);
  EXPECT_EQ(sent[0].body, "{}");
  EXPECT_EQ(sent[0].status, 204);
}

TEST(SignOut, AnUnreachableServiceLeavesTheUserSignedOut) {
  AccountHome home;
  auto account = home.account();
  account->set_session(testing::session_expiring(*home.clock, 3600));
  ASSERT_TRUE(std::filesystem::exists(home.session_file()));
  engine::relay::Relay relay;
  sign_out(*account, relay);
  EXPECT_FALSE(account->session().has_value());
  EXPECT_FALSE(std::filesystem::exists(home.session_file()));
}

TEST(Profile, ComesFromMemoryWhateverTheExpiry) {
  AccountHome home;
  auto account = home.account();
  EXPECT_FALSE(account_profile(*account).signed_in);
  account->set_session(testing::session_expiring(*home.clock, -7200));  // expired two hours ago
  const AccountProfile profile = account_profile(*account);
  EXPECT_TRUE(profile.signed_in);
  EXPECT_EQ(profile.email, "u1@example.test");
  EXPECT_FALSE(profile.name.has_value());
  EXPECT_FALSE(profile.avatar.has_value());
}

}  // namespace
}  // namespace nuvex::app::account
