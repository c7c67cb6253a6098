#include "app/shell/managed_state.hpp"

#include <mutex>

namespace nuvex::app::shell {

void ManagedState::register_core(CorePtr core) {
  std::lock_guard lock(mutex_);
  if (!core_) core_ = std::move(core);
}

ManagedState::CorePtr ManagedState::core() const {
  std::lock_guard lock(mutex_);
  return core_;
}

void ManagedState::register_account(std::shared_ptr<AccountState> account) {
  std::lock_guard lock(mutex_);
  if (!account_) account_ = std::move(account);
}

std::shared_ptr<AccountState> ManagedState::account() const {
  std::lock_guard lock(mutex_);
  return account_;
}

}  // namespace nuvex::app::shell
