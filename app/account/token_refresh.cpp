#include "app/account/token_refresh.hpp"

#include "app/account/account_state.hpp"
#include "app/account/service_client.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::account {
namespace {

constexpr std::string_view kRefreshLog = "account";
// A token with this much validity left or less is refreshed before use.
constexpr std::uint64_t kRefreshMargin = 60;

// The token endpoint refused the refresh token itself; anything else (no reply, 408, 429, 5xx, a
// proxy's page) says nothing about the token.
bool refuses_token(const ServiceFailure& failure) {
  return failure.status == 400 || failure.status == 401 || failure.status == 403;
}

}  // namespace

std::optional<std::string> refresh_access_token(AccountState& account) {
  std::lock_guard refreshing(account.refresh_lock());
  const std::optional<Sess> held = account.session();
  if (!held) return std::nullopt;
  if (account.now() + kRefreshMargin < held->expires_at) return held->access;

  auto reply = post_json_with_status(account, kRefreshPath, json::Object{{"refresh_token", held->refresh}}, std::nullopt);
  if (!reply) {
    if (refuses_token(reply.error())) {
      log::info(kRefreshLog, "session refused by the account service; signed out",
                {{"status", std::to_string(*reply.error().status)}});
      account.set_session(std::nullopt);
    } else {
      log::warn(kRefreshLog, "session not refreshed; kept for the next try", {{"error", reply.error().text}});
    }
    return std::nullopt;
  }
  if (auto installed = parse_auth_session(account, *reply); !installed) {
    log::warn(kRefreshLog, "session not refreshed; kept for the next try", {{"error", installed.error()}});
    return std::nullopt;
  }
  const std::optional<Sess> now_held = account.session();
  return now_held ? std::optional<std::string>(now_held->access) : std::nullopt;
}

}  // namespace nuvex::app::account
