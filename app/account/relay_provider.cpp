/*
 * Adapts the shared account state to the interface through which the relay sees an account. Calls
 * are forwarded when they are made and nothing is cached here, so a sign-in or sign-out shows up
 * at the relay's next question. Most calls read or pass on the state, while asking for a token can
 * also change it, because a refresh may replace or drop the session.
 */
#include "app/account/relay_provider.hpp"

#include "app/account/account_state.hpp"
#include "app/account/devices.hpp"
#include "app/account/key_store.hpp"
#include "app/account/token_refresh.hpp"

namespace nuvex::app::account {
namespace {

class AccountForRelay final : public engine::relay::RelayAccount {
 public:
  explicit AccountForRelay(std::shared_ptr<AccountState> account) : account_(std::move(account)) {}

  // None means signed out. The session is taken as a local copy, so the test and the read see the
  // same one.
  std::optional<std::string> user_id() const override {
    auto session = account_->session();
    return session ? std::optional<std::string>(session->user_id) : std::nullopt;
  }
  std::optional<std::string> email() const override {
    auto session = account_->session();
    // The address is itself optional, so none can mean signed out or a session without an e-mail.
    return session ? session->email : std::nullopt;
  }
  std::string device_id() const override { return account_->device_id(); }
  // The qualifier is needed: a bare device_name() would find this member first and call itself
  // without end. The same holds for the other account:: calls below.
  std::string device_name() const override { return account::device_name(); }
  std::pair<std::string, std::string> service_endpoint() const override {
    return {account_->service().endpoint, account_->service().api_key};
  }
  // May wait for the refresh lock and for a network request, so it can take far longer than the
  // plain reads above.
  std::optional<std::string> fresh_access_token() override { return refresh_access_token(*account_); }
  std::expected<bool, std::string> paired_devices(const std::string& pairing_id,
                                                  const std::string& phone_device_id) override {
    return account::paired_devices(*account_, pairing_id, phone_device_id);
  }
  std::optional<std::string> load_value(const std::string& key) const override {
    return account::load_value(*account_, key);
  }
  void store_value(const std::string& key, const std::optional<std::string>& value) override {
    account::store_value(*account_, key, value);
  }
  void report(const std::string& phone_device_id, std::chrono::system_clock::time_point started,
              std::uint64_t bytes_relayed, const std::string& outcome) override {
    // Hands over the shared pointer itself, where the other calls pass a reference, so the callee
    // can keep the state alive beyond this call.
    account::report(account_, phone_device_id, started, bytes_relayed, outcome);
  }

 private:
  // Shared ownership: the state lives at least as long as the relay holds this adapter.
  std::shared_ptr<AccountState> account_;
};

}  // namespace

std::shared_ptr<engine::relay::RelayAccount> relay_account(std::shared_ptr<AccountState> account) {
  return std::make_shared<AccountForRelay>(std::move(account));
}

}  // namespace nuvex::app::account
