#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>

namespace nuvex::engine::relay {

// The account the phone relay works for, as the application provides it. Every operation may be
// called from any of the relay's threads at any time; the blocking ones wait for the service.
class RelayAccount {
 public:
  virtual ~RelayAccount() = default;

  // The signed-in user's id and e-mail; none when signed out (an expired session still counts).
  virtual std::optional<std::string> user_id() const = 0;
  virtual std::optional<std::string> email() const = 0;
  // This computer's device id (32 characters) and name.
  virtual std::string device_id() const = 0;
  virtual std::string device_name() const = 0;
  // The account service's endpoint and its public API key.
  virtual std::pair<std::string, std::string> service_endpoint() const = 0;
  // A fresh access token, refreshed when it is about to expire; none when there is none to have.
  virtual std::optional<std::string> fresh_access_token() = 0;
  // Whether the account holds a valid pairing `pairing_id` with the phone `phone_device_id`, or
  // the service's error text.
  virtual std::expected<bool, std::string> paired_devices(const std::string& pairing_id,
                                                          const std::string& phone_device_id) = 0;
  // The relay's own stored values: load gives none for a missing value, store with none deletes.
  virtual std::optional<std::string> load_value(const std::string& key) const = 0;
  virtual void store_value(const std::string& key, const std::optional<std::string>& value) = 0;
  // Records a finished relay session in the background; returns at once.
  virtual void report(const std::string& phone_device_id, std::chrono::system_clock::time_point started,
                      std::uint64_t bytes_relayed, const std::string& outcome) = 0;
};

}  // namespace nuvex::engine::relay
