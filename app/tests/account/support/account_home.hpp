#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/account/account_state.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::account::testing {

// An account folder (0700) with its own sealing key and a clock the test sets.
struct AccountHome {
  nuvex::testing::fixtures::TempDir dir = nuvex::testing::fixtures::TempDir::create("account").value();
  std::shared_ptr<std::atomic<std::uint64_t>> clock = std::make_shared<std::atomic<std::uint64_t>>(1'800'000'000);
  std::shared_ptr<const platform::DataProtection> protection;

  explicit AccountHome(const std::string& key_folder = "key");

  std::filesystem::path folder() const { return dir.path() / "relay"; }
  std::filesystem::path session_file() const { return folder() / "session.bin"; }

  // An account over the service (a closed loopback port when none is given).
  std::shared_ptr<AccountState> account(AccountService service = unreachable_service()) const;

  static AccountService unreachable_service();
};

// A session of user "u-1" whose token expires `left` seconds after `now`.
Sess session_expiring(std::uint64_t now, std::int64_t left, std::string access = "held-access",
                      std::string refresh = "held-refresh");

std::string read_file(const std::filesystem::path& path);

}  // namespace nuvex::app::account::testing
