#include "support/service_home.hpp"

#include "nuvex-base/json/value.hpp"

namespace nuvex::app::account::testing {

ServiceHome::ServiceHome() {
  // The stand-in dates its tokens by the system clock: the account's clock starts from it.
  *home.clock = unix_now();
  service->add_user({"u-1", "u1@example.test", "correct horse", json::Object{}});
}

Sess ServiceHome::sign_in(std::int64_t left) {
  const json::Value issued = service->issue_session("u-1");
  Sess s{*issued.find("access_token")->as_string(), *issued.find("refresh_token")->as_string(),
         static_cast<std::uint64_t>(static_cast<std::int64_t>(home.clock->load()) + left), "u-1", "u1@example.test",
         std::nullopt, std::nullopt};
  account->set_session(s);
  return s;
}

}  // namespace nuvex::app::account::testing
