#pragma once

#include <expected>
#include <memory>
#include <string>

#include "app/account/account_service.hpp"
#include "app/account/account_state.hpp"
#include "nuvex-base/platform/environment.hpp"

namespace nuvex::app::shell {

// The account of a run: its folder (made 0700) and this computer's id in it, the service's HTTP
// client, the sealing key, and the sealed session read from `session.bin` before anything (the
// relay included) reads the account. Without a folder the id is new and the session in memory
// for this run. Fails with "http client: ..." or "data protection: ...".
std::expected<std::shared_ptr<account::AccountState>, std::string> start_account(const platform::Environment& env,
                                                                                 const account::AccountService& service);

}  // namespace nuvex::app::shell
