#pragma once

#include <memory>

#include "support/account_home.hpp"
#include "testing/account_service/account_service_standin.hpp"

namespace nuvex::app::account::testing {

using nuvex::testing::account_service::AccountServiceStandIn;

// The stand-in service with user "u-1" and an account of this home that talks to it.
struct ServiceHome {
  std::unique_ptr<AccountServiceStandIn> service = AccountServiceStandIn::start().value();
  AccountHome home;
  std::shared_ptr<AccountState> account = home.account(AccountService{service->endpoint(), service->api_key(), service->ca_file()});

  ServiceHome();

  // Installs a session the stand-in issued, its access token valid for `lifetime` seconds by the
  // stand-in's clock and expiring `left` seconds after the account's clock.
  Sess sign_in(std::int64_t left = 3600);
};

}  // namespace nuvex::app::account::testing
