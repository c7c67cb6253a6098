#pragma once

#include <memory>

#include "nuvex-engine/relay/relay_account.hpp"

namespace nuvex::app::account {

class AccountState;

// The relay's account: each operation reads the shared account state.
std::shared_ptr<engine::relay::RelayAccount> relay_account(std::shared_ptr<AccountState> account);

}  // namespace nuvex::app::account
