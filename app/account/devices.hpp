#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

#include <memory>

namespace nuvex::app::account {

class AccountState;

// Seconds since 1970 as "YYYY-MM-DDThh:mm:ssZ" (Gregorian calendar); a time before 1970 is
// written as 1970-01-01T00:00:00Z.
std::string format_utc(std::int64_t seconds);

// This computer's name towards the service and the relay: the host name, "Linux PC" when empty.
std::string device_name();

// Writes this computer's row of "vandu_devices" (upserted by its id) for the signed-in user;
// signed out, nothing is sent. Failures are dropped.
void register_device(AccountState& account);

// Whether the account holds the pairing `pairing_id` for the phone `phone_device_id`, not revoked.
// A pairing id with anything but hexadecimal digits is false without a request; a match also
// refreshes this computer's row.
std::expected<bool, std::string> paired_devices(AccountState& account, const std::string& pairing_id,
                                                const std::string& phone_device_id);

// Records a finished relay session in "vandu_relay_sessions" on a detached thread; returns at once.
void report(std::shared_ptr<AccountState> account, const std::string& phone_device_id,
            std::chrono::system_clock::time_point started, std::uint64_t bytes_relayed, const std::string& outcome);

}  // namespace nuvex::app::account
