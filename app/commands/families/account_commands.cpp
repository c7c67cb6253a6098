/*
 * Turns requests from the pages into calls on the one account state the application holds. Each
 * handler first gets that state through managed_account and returns its refusal before doing
 * anything else. It then makes a single call into the account code, and where that call can fail,
 * its error becomes the command's error. The handlers keep nothing between calls, so whatever
 * outlasts a command lives in the account state or the relay.
 */
#include "app/account/account_state.hpp"
#include "app/account/browser_sign_in.hpp"
#include "app/account/password_sign_in.hpp"
#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "nuvex-engine/relay/relay.hpp"

// The account: signing in with a password or through the browser, signing up, asking for a
// reset, signing out, and who is signed in.
namespace nuvex::app::commands {

namespace {

struct CredentialArgs {
  std::string email;
  std::string password;
};
constexpr auto json_record(std::type_identity<CredentialArgs>) {
  using A = CredentialArgs;
  return json::record<A>("CredentialArgs", json::field("email", &A::email), json::field("password", &A::password));
}

struct EmailArgs {
  std::string email;
};
constexpr auto json_record(std::type_identity<EmailArgs>) {
  return json::record<EmailArgs>("EmailArgs", json::field("email", &EmailArgs::email));
}

struct ProviderArgs {
  std::string provider;
};
constexpr auto json_record(std::type_identity<ProviderArgs>) {
  return json::record<ProviderArgs>("ProviderArgs", json::field("provider", &ProviderArgs::provider));
}

struct SignUpResult {
  bool signed_in = false;
};
constexpr auto json_record(std::type_identity<SignUpResult>) {
  return json::record<SignUpResult>("SignUpResult", json::field("signedIn", &SignUpResult::signed_in));
}

// Signed out: `signedIn` alone. Signed in: also `email`, `name` and `avatar`, null when unknown.
struct AccountProfileView {
  bool signed_in = false;
  // Two levels of optional tell two cases apart: an empty outer one leaves the key out, while a
  // set outer one around an empty inner one writes null.
  std::optional<std::optional<std::string>> email;
  std::optional<std::optional<std::string>> name;
  std::optional<std::optional<std::string>> avatar;
};
constexpr auto json_record(std::type_identity<AccountProfileView>) {
  using V = AccountProfileView;
  using json::field;
  return json::record<V>("AccountProfile", field("signedIn", &V::signed_in),
                         field("email", &V::email).omitted_when_absent(), field("name", &V::name).omitted_when_absent(),
                         field("avatar", &V::avatar).omitted_when_absent());
}

// The account from managed state, or the refusal of a command that runs before setup placed it.
std::expected<std::shared_ptr<account::AccountState>, std::string> managed_account(const CommandContext& c) {
  auto account = c.app.account();
  // The command's own name goes into the refusal, so the same helper gives each handler a text
  // that names its caller.
  if (!account) return std::unexpected(detail::state_not_managed("account", c.name));
  return account;
}

Handled<NoValue> account_sign_in(CommandContext& c, const CredentialArgs& a) {
  auto account = managed_account(c);
  if (!account) return std::unexpected(account.error());
  // The first `*` opens the expected, the second the shared pointer. The local `account` shares
  // ownership, so the state stays alive until the call returns.
  if (auto done = account::sign_in(**account, a.email, a.password); !done) return std::unexpected(done.error());
  return NoValue{};
}

Handled<SignUpResult> account_sign_up(CommandContext& c, const CredentialArgs& a) {
  auto account = managed_account(c);
  if (!account) return std::unexpected(account.error());
  auto signed_in = account::sign_up(**account, a.email, a.password);
  // This tests for failure, not for the flag inside. A sign-up that succeeds without signing in
  // passes the check and answers `signedIn` false as a normal result.
  if (!signed_in) return std::unexpected(signed_in.error());
  return SignUpResult{*signed_in};
}

Handled<NoValue> account_recover(CommandContext& c, const EmailArgs& a) {
  auto account = managed_account(c);
  if (!account) return std::unexpected(account.error());
  if (auto done = account::recover(**account, a.email); !done) return std::unexpected(done.error());
  return NoValue{};
}

Handled<NoValue> account_oauth(CommandContext& c, const ProviderArgs& a) {
  auto account = managed_account(c);
  if (!account) return std::unexpected(account.error());
  account::BrowserSignInOptions options;
  // Binds the application by reference, so the callback may be called only while the application
  // exists.
  options.open_url = [&app = c.app](const std::string& url) { app.opener().open_url(url); };
  // Hands the application's stop token to the sign-in, which lets a stop request reach it while
  // this command is still running.
  options.stop = c.app.stop_token();
  if (auto done = account::account_oauth(**account, a.provider, options); !done) return std::unexpected(done.error());
  return NoValue{};
}

Handled<NoValue> account_sign_out(CommandContext& c, const NoArgs&) {
  auto account = managed_account(c);
  if (!account) return std::unexpected(account.error());
  // Takes the process-wide relay along with the account, and has no failure to pass on: once the
  // state is found, the command answers NoValue.
  account::sign_out(**account, engine::relay::Relay::global());
  return NoValue{};
}

Handled<AccountProfileView> account_profile(CommandContext& c, const NoArgs&) {
  auto account = managed_account(c);
  if (!account) return std::unexpected(account.error());
  const account::AccountProfile profile = account::account_profile(**account);
  // A default view has its three outer optionals empty, so a signed-out answer is just `signedIn`
  // false, whatever else the profile holds.
  if (!profile.signed_in) return AccountProfileView{};
  // Passing the profile's fields sets the outer optionals, so with a known email and no name the
  // page gets the email and a null `name`, not a missing key.
  return AccountProfileView{true, profile.email, profile.name, profile.avatar};
}

// The bodies here work through c.app and leave c.core alone; each entry passes false last, as
// entries in the other families do when their bodies make no use of c.core.
constexpr CommandDescriptor kAccountCommands[] = {
    command<&account_sign_in>("account_sign_in", Runs::async, false),
    command<&account_sign_up>("account_sign_up", Runs::async, false),
    command<&account_recover>("account_recover", Runs::async, false),
    command<&account_oauth>("account_oauth", Runs::async, false),
    command<&account_sign_out>("account_sign_out", Runs::async, false),
    command<&account_profile>("account_profile", Runs::sync, false),
};

}  // namespace

std::span<const CommandDescriptor> account_commands() { return kAccountCommands; }

}  // namespace nuvex::app::commands
