#pragma once

#include <memory>
#include <mutex>

#include "app/account/account_state.hpp"
#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::app::shell {

using account::AccountState;

// What setup registers for the commands and the exit: the Core and the account state. Each is
// registered once; a later registration keeps the first.
class ManagedState {
 public:
  using CorePtr = std::shared_ptr<core::manager::core::Core>;

  void register_core(CorePtr core);
  CorePtr core() const;
  void register_account(std::shared_ptr<AccountState> account);
  std::shared_ptr<AccountState> account() const;

 private:
  mutable std::mutex mutex_;  // "managed state lock"
  CorePtr core_;
  std::shared_ptr<AccountState> account_;
};

}  // namespace nuvex::app::shell
