#pragma once

#include <expected>
#include <optional>
#include <string>

#include "nuvex-base/json/value.hpp"

namespace nuvex::engine::relay {
class Relay;
}

// The e-mail and password account: signing in, signing up, asking for a reset, signing out, and
// who is signed in. The password is sent as typed and never stored or logged.
namespace nuvex::app::account {

class AccountState;

// Installs the session of an authentication reply, then records this computer with the service
// (its outcome dropped). Fails with "No session returned" or "No user returned", the held session
// unchanged.
std::expected<void, std::string> complete_sign_in(AccountState& account, const json::Value& reply);

// The e-mail trimmed of Unicode white space, the password as given; a failure of the service
// leaves the session as it was.
std::expected<void, std::string> sign_in(AccountState& account, const std::string& email, const std::string& password);
// True when the service signed the user in at once; false (nothing changed) when it waits for the
// address to be confirmed or answered something that is not a session object.
std::expected<bool, std::string> sign_up(AccountState& account, const std::string& email, const std::string& password);
// Null whatever the reply: the answer never tells whether the address has an account.
std::expected<void, std::string> recover(AccountState& account, const std::string& email);

// Switches the relay off and forgets its stored switch, clears the session here (file included),
// then tells the service with the old token when there was one; the service's answer is ignored.
void sign_out(AccountState& account, engine::relay::Relay& relay);

// Who is signed in, from memory: `signedIn`, and while it is true `email`, `name`, `avatar`.
struct AccountProfile {
  bool signed_in = false;
  std::optional<std::string> email;
  std::optional<std::string> name;
  std::optional<std::string> avatar;
};
AccountProfile account_profile(const AccountState& account);

}  // namespace nuvex::app::account
