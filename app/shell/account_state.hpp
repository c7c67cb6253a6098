#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "nuvex-engine/http/client/http_client.hpp"

namespace nuvex::app::shell {

// The bound of each request of the account's HTTP client.
inline constexpr std::chrono::seconds kAccountRequestLimit{20};

// The account as the relay and the account commands work on it: the account folder, this
// computer's device id and the shared HTTP client. The signed-in session joins it with the
// account's own code.
struct AccountState {
  std::filesystem::path folder;
  std::string device_id;
  engine::http::HttpClient http;
};

// The account's HTTP client: default settings, each request bounded to 20 s (connecting, and
// each wait for the answer's head or the next piece of its body).
std::expected<engine::http::HttpClient, std::string> account_http_client();

// The process-wide account slot: set once, later attempts ignored.
void set_account_slot(std::shared_ptr<AccountState> account);
std::shared_ptr<AccountState> account_slot();

}  // namespace nuvex::app::shell
