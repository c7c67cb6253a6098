/*
 * Sends the e-mail and password requests to the authentication paths through post_json and applies
 * the replies to the shared AccountState. Signing in and signing up meet in complete_sign_in,
 * which has to install the session before it registers the device. Signing out runs the other way
 * round: local state is cleared first and the service is told last. Failures travel back as text
 * for the caller to show.
 */
#include "app/account/password_sign_in.hpp"

#include "app/account/account_state.hpp"
#include "app/account/devices.hpp"
#include "app/account/service_client.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/stored_values.hpp"

namespace nuvex::app::account {
namespace {

json::Value credentials(const std::string& email, const std::string& password) {
  return json::Object{{"email", std::string(text::trim(email))}, {"password", password}};
}

}  // namespace

std::expected<void, std::string> complete_sign_in(AccountState& account, const json::Value& reply) {
  // A reply without a usable session returns here, so no device is registered for a sign-in that
  // did not happen.
  if (auto installed = parse_auth_session(account, reply); !installed) return installed;
  register_device(account);
  return {};
}

std::expected<void, std::string> sign_in(AccountState& account, const std::string& email, const std::string& password) {
  auto reply = post_json(account, "/auth/v1/token?grant_type=password", credentials(email, password));
  if (!reply) return std::unexpected(std::move(reply.error()));
  return complete_sign_in(account, *reply);
}

std::expected<bool, std::string> sign_up(AccountState& account, const std::string& email, const std::string& password) {
  auto reply = post_json(account, "/auth/v1/signup", credentials(email, password));
  if (!reply) return std::unexpected(std::move(reply.error()));
  // Tested before complete_sign_in, which would turn a reply without a session into an error. An
  // empty success body arrives as JSON null, fails is_object and also gives false; the test comes
  // before find, which is meant for objects.
  if (!reply->is_object() || reply->find("access_token") == nullptr) return false;
  if (auto completed = complete_sign_in(account, *reply); !completed) return std::unexpected(completed.error());
  return true;
}

std::expected<void, std::string> recover(AccountState& account, const std::string& email) {
  auto reply = post_json(account, "/auth/v1/recover", json::Object{{"email", std::string(text::trim(email))}});
  if (!reply) return std::unexpected(std::move(reply.error()));
  // The content of a successful reply is dropped; a refused or unanswered request has already
  // returned its text above.
  return {};
}

void sign_out(AccountState& account, engine::relay::Relay& relay) {
  relay.set_enabled(false);
  // The relay may have no account attached, hence the test. Storing nullopt removes the saved
  // switch rather than saving "off".
  if (auto provider = relay.account()) provider->store_value(std::string(engine::relay::kRelayEnabledKey), std::nullopt);
  std::optional<std::string> token;
  // Copied out before the session is cleared, because the logout request below still has to carry
  // it.
  if (auto session = account.session()) token = session->access;
  account.set_session(std::nullopt);
  // Runs after the local sign-out, so a slow or unreachable service cannot keep the user signed in
  // here; the cast drops the result on purpose.
  if (token) (void)post_json(account, "/auth/v1/logout", json::Object{}, *token);
}

AccountProfile account_profile(const AccountState& account) {
  // One copy of the session supplies every field, so the profile cannot mix two sessions if
  // another one is installed meanwhile.
  const std::optional<Sess> session = account.session();
  if (!session) return {};
  return AccountProfile{true, session->email, session->name, session->avatar};
}

}  // namespace nuvex::app::account
