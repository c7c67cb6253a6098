/*
 * Sends the account commands by name through the dispatcher and compares the reply texts. The
 * fixture gives the app and the test the same account state, so a test can set or read the session
 * directly and see the command's effect on it. Each test, and each row of the profile table,
 * builds its own fixture, so no session carries over.
 */
#include <gtest/gtest.h>

#include "app/account/account_state.hpp"
#include "app/commands/app_handle.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "support/calls.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/ports.hpp"

namespace nuvex::app::commands {
namespace {

using testing::call;
using testing::error_of;
using testing::json_of;

// An account in a folder of its own whose service is a closed loopback port.
struct AccountApp {
  // Declared first and so destroyed last, after the struct has let go of the app and the account,
  // whose files lie in this folder.
  nuvex::testing::fixtures::TempDir dir = nuvex::testing::fixtures::TempDir::create("account-commands").value();
  std::shared_ptr<HeadlessApp> app = std::make_shared<HeadlessApp>();
  std::shared_ptr<account::AccountState> account;

  AccountApp() {
    account::AccountService service{"https://127.0.0.1:" + std::to_string(nuvex::testing::launchers::closed_port()),
                                    "anon", std::nullopt};
    auto key = platform::KeyFileProtection::open(dir.path() / "key").value();
    std::filesystem::create_directories(dir.path() / "relay");
    // The clock is fixed, so a session with 1 as its third value counts as expired whenever the
    // tests run.
    account = std::make_shared<account::AccountState>(
        dir.path() / "relay", std::string(32, 'a'), service, account::account_http_client(service).value(),
        std::make_shared<platform::KeyFileProtection>(std::move(key)), [] { return std::uint64_t{1'900'000'000}; });
    app->set_account(account);
  }
};

TEST(AccountProfileCommand, WritesTheIdentityKeysOnlyWhileSignedIn) {
  struct Case {
    const char* name;
    std::optional<account::Sess> session;
    const char* json;
  } cases[] = {
      {"signed out", std::nullopt, R"({"signedIn":false})"},
      {"name and picture unknown, token expired",
       account::Sess{"a", "r", 1, "u-1", "u1@example.test", std::nullopt, std::nullopt},
       R"({"signedIn":true,"email":"u1@example.test","name":null,"avatar":null})"},
      {"all known", account::Sess{"a", "r", 1, "u-1", "u1@example.test", "Ann Lee", "https://pics.example.test/a.png"},
       R"({"signedIn":true,"email":"u1@example.test","name":"Ann Lee","avatar":"https://pics.example.test/a.png"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AccountApp a;
    // The service cannot be reached, so the expected values can come only from this session. The
    // second row's missing name and picture must be written as null, not left out.
    a.account->set_session(c.session);
    EXPECT_EQ(json_of(call(a.app, "account_profile")), c.json);
  }
}

TEST(AccountCommands, RefuseBeforeTheAccountIsManaged) {
  auto app = std::make_shared<HeadlessApp>();
  EXPECT_EQ(error_of(call(app, "account_profile")), "state not managed: `account` for command `account_profile`")
      << "the refusal of every command whose state is missing";
}

TEST(AccountCommands, TheBrowserSignInRefusesOtherProvidersWithoutOpeningAnything) {
  AccountApp a;
  EXPECT_EQ(error_of(call(a.app, "account_oauth", R"({"provider":"Google"})")), "Unsupported provider");
  // An empty list shows that the refusal came before any address was passed to the opener.
  EXPECT_TRUE(a.app->recording_opener().urls().empty());
}

TEST(AccountCommands, SignOutWhileSignedOutAnswersNull) {
  AccountApp a;
  EXPECT_EQ(json_of(call(a.app, "account_sign_out")), "null");
  EXPECT_FALSE(a.account->session().has_value());
}

TEST(AccountCommands, UnreachableServiceTextsReachThePage) {
  AccountApp a;
  for (const char* cmd : {"account_sign_in", "account_sign_up", "account_recover"}) {
    SCOPED_TRACE(cmd);
    // The three commands get the same arguments. An error about the connection, not the input,
    // shows that the arguments were accepted first.
    const std::string error = error_of(call(a.app, cmd, R"({"email":"a@example.test","password":"long enough"})"));
    // Only the start is compared, as the rest of the text may vary.
    EXPECT_TRUE(error.starts_with("Couldn't reach Vandu accounts: ")) << error;
  }
}

}  // namespace
}  // namespace nuvex::app::commands
