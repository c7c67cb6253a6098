/*
 * Reports this computer and its relay sessions to the service, and checks pairings there. Each
 * request goes through the same REST helper with the account's state, and rows are sent as arrays
 * of one JSON object with times written in UTC. A confirmed pairing also refreshes the computer's
 * row, on the caller's thread, while a relay report runs on a thread of its own. The two writes
 * ignore the request's result, whereas the pairing check passes a failed request on to its caller.
 */
#include "app/account/devices.hpp"

#include <unistd.h>

#include <climits>
#include <cstdio>

#include "app/account/account_state.hpp"
#include "app/account/service_client.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"

namespace nuvex::app::account {
namespace {

constexpr std::string_view kDevicesLog = "account";

bool is_hex_digits(std::string_view text) {
  return text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

std::int64_t seconds_since_1970(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

}  // namespace

std::string format_utc(std::int64_t seconds) {
  // This also keeps the divisions below on non-negative numbers, since C++ division rounds towards
  // zero.
  if (seconds < 0) seconds = 0;
  const std::int64_t days = seconds / 86400;
  const std::int64_t in_day = seconds % 86400;
  // Days since 1970-01-01 to a Gregorian date (eras of 400 years from 0000-03-01).
  const std::int64_t z = days + 719468;
  // An era is 146097 days, so `doe` runs from 0 to 146096. For 951782400 seconds, `days` is 11016
  // and `z` 730484, giving era 4 and `doe` 146096, the era's last day.
  const std::int64_t era = z / 146097;
  const std::int64_t doe = z - era * 146097;
  // The corrections take out the leap days before dividing by 365. In the example (146096 - 100 +
  // 4 - 1) / 365 gives year 399 of the era; without the last term it would be 400, one too many.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Years start on 1 March here, which puts the leap day last and lets one formula cover the month
  // lengths. The example has `doy` 365, so `mp` is 11 and `day` 29.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the year begun the March before, so they add one: 399 + 1600 +
  // 1 gives 2000-02-29.
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(in_day / 3600),
                static_cast<long long>(in_day / 60 % 60), static_cast<long long>(in_day % 60));
  return text;
}

std::string device_name() {
  // The last byte is never offered to `gethostname`, so it stays zero and ends the name even if
  // the name is cut short.
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "Linux PC";
  return name;
}

void register_device(AccountState& account) {
  const std::optional<Sess> session = account.session();
  if (!session) return;
  json::Value row = json::Object{{"id", account.device_id()},
                                 {"user_id", session->user_id},
                                 {"platform", "linux"},
                                 {"name", device_name()},
                                 {"app_version", std::string(core::manager::core::kAppVersion)},
                                 {"last_seen_at", format_utc(static_cast<std::int64_t>(account.now()))}};
  (void)rest_request(account, "POST", "vandu_devices", json::Array{std::move(row)});
}

std::expected<bool, std::string> paired_devices(AccountState& account, const std::string& pairing_id,
                                                const std::string& phone_device_id) {
  // The id is put into the query below unescaped, so a text with a character such as `&` must stop
  // here.
  if (!is_hex_digits(pairing_id)) return false;
  auto reply =
      rest_request(account, "GET", "vandu_pairings?id=eq." + pairing_id + "&select=android_device_id,revoked_at");
  if (!reply) return std::unexpected(reply.error());
  const json::Array* rows = reply->as_array();
  if (rows == nullptr) return false;
  for (const json::Value& row : *rows) {
    const json::Value* phone = row.find("android_device_id");
    const json::Value* revoked = row.find("revoked_at");
    if (phone == nullptr || !phone->is_string() || *phone->as_string() != phone_device_id) continue;
    // A missing or null `revoked_at` means the pairing still holds; any other value counts as
    // revoked.
    if (revoked != nullptr && !revoked->is_null()) continue;
    // Its outcome is not looked at, so a failed refresh does not change the answer.
    register_device(account);
    return true;
  }
  return false;
}

void report(std::shared_ptr<AccountState> account, const std::string& phone_device_id,
            std::chrono::system_clock::time_point started, std::uint64_t bytes_relayed, const std::string& outcome) {
  const std::int64_t started_at = seconds_since_1970(started);
  // The task may outlive the caller's arguments, so it owns copies of them and a share of the
  // account.
  auto task = [account = std::move(account), phone_device_id, started_at, bytes_relayed, outcome] {
    json::Value row = json::Object{{"desktop_device_id", account->device_id()},
                                   {"android_device_id", phone_device_id},
                                   {"started_at", format_utc(started_at)},
                                   {"ended_at", format_utc(static_cast<std::int64_t>(account->now()))},
                                   {"bytes_relayed", bytes_relayed},
                                   {"outcome", outcome}};
    (void)rest_request(*account, "POST", "vandu_relay_sessions", json::Array{std::move(row)});
  };
  // The warning covers only a thread that could not be started.
  if (auto started_task = concurrency::spawn_detached("relay-report", kDevicesLog, std::move(task)); !started_task) {
    log::warn(kDevicesLog, "relay session not recorded", {{"error", started_task.error().message}});
  }
}

}  // namespace nuvex::app::account
