#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/account/account_service.hpp"
#include "app/account/sess.hpp"
#include "nuvex-engine/http/client/http_client.hpp"

namespace nuvex::platform {
class DataProtection;
}

namespace nuvex::app::account {

// The bound of each whole request of the account's HTTP client.
inline constexpr std::chrono::seconds kAccountRequestLimit{20};

// Seconds since 1970 by the system clock; 0 for a clock set before 1970.
std::uint64_t unix_now();

// The application's one account: the account folder, this computer's device id, the service and
// its HTTP client, the sealing of the files, and the signed-in session held in memory and sealed
// in `session.bin`. Shared by the commands, the installed-account slot and the relay.
class AccountState {
 public:
  using Clock = std::function<std::uint64_t()>;

  AccountState(std::filesystem::path folder, std::string device_id, AccountService service,
               engine::http::HttpClient http, std::shared_ptr<const platform::DataProtection> protection,
               Clock clock = unix_now);

  const std::filesystem::path& folder() const { return folder_; }
  const std::string& device_id() const { return device_id_; }
  const AccountService& service() const { return service_; }
  const engine::http::HttpClient& http() const { return http_; }
  const platform::DataProtection& protection() const { return *protection_; }
  std::uint64_t now() const { return clock_(); }

  // A copy of the held session, taken under the account lock.
  std::optional<Sess> session() const;
  // Installs the session (sealed into `session.bin`, then held) or, with none, signs out
  // locally (the file deleted, then the held session cleared). Calls are serialised, so the file
  // and the held session agree; file failures are logged, never the session's contents. Without
  // an account folder (no home folder) the session is held for this run only.
  void set_session(std::optional<Sess> session);
  // Reads `session.bin` into the held session at start; a missing, plain, foreign-sealed or
  // invalid file leaves the user signed out and the file where it is.
  void load_session();

  // Held by the refreshing thread for a whole refresh, so at most one is in flight.
  std::mutex& refresh_lock() const { return refresh_mutex_; }

 private:
  std::filesystem::path folder_;
  std::string device_id_;
  AccountService service_;
  engine::http::HttpClient http_;
  std::shared_ptr<const platform::DataProtection> protection_;
  Clock clock_;
  mutable std::mutex account_mutex_;     // "account lock": the held session
  std::mutex session_change_mutex_;      // "session change lock": one set_session at a time
  mutable std::mutex refresh_mutex_;     // "refresh lock"
  std::optional<Sess> session_;
};

// The account's HTTP client: https only, the service's CA file when it names one, each whole
// request bounded to 20 s.
std::expected<engine::http::HttpClient, std::string> account_http_client(const AccountService& service);

// The process-wide account slot: set once, later attempts ignored.
void set_account_slot(std::shared_ptr<AccountState> account);
std::shared_ptr<AccountState> account_slot();

}  // namespace nuvex::app::account
