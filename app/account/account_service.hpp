#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace nuvex::app::account {

// The account service: its HTTPS origin (no trailing slash), its public anonymous API key and,
// for test runs, the CA file its certificate is checked against.
struct AccountService {
  std::string endpoint;
  std::string api_key;
  std::optional<std::filesystem::path> ca_file;
  bool operator==(const AccountService&) const = default;
};

// The service this build was configured with (VANDU_ACCOUNT_ENDPOINT, VANDU_ACCOUNT_API_KEY).
AccountService built_in_account_service();

}  // namespace nuvex::app::account
