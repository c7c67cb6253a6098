/*
 * Builds account state on a temporary folder for tests. The constructor opens the sealing key and
 * creates the folder, and each account() call then gives a new state over the same folder, key and
 * clock, so a second one can load what the first one saved.
 */
#include "support/account_home.hpp"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "testing/launchers/ports.hpp"

namespace nuvex::app::account::testing {

AccountHome::AccountHome(const std::string& key_folder)
    : protection(std::make_shared<platform::KeyFileProtection>(
          platform::KeyFileProtection::open(dir.path() / key_folder).value())) {
  std::filesystem::create_directories(folder());
  ::chmod(folder().c_str(), 0700);
}

// The callback holds its own share of the clock, so a store to `clock` also reaches accounts made
// earlier.
std::shared_ptr<AccountState> AccountHome::account(AccountService service) const {
  auto http = account_http_client(service).value();
  return std::make_shared<AccountState>(folder(), "0123456789abcdef0123456789abcdef", std::move(service),
                                        std::move(http), protection, [c = clock] { return c->load(); });
}

AccountService AccountHome::unreachable_service() {
  return AccountService{"https://127.0.0.1:" + std::to_string(nuvex::testing::launchers::closed_port()), "anon-key",
                        std::nullopt};
}

// The sum is signed so that a negative `left` gives an expiry in the past: now 1000 and left -5
// give 995.
Sess session_expiring(std::uint64_t now, std::int64_t left, std::string access, std::string refresh) {
  return Sess{std::move(access), std::move(refresh), static_cast<std::uint64_t>(static_cast<std::int64_t>(now) + left),
              "u-1", "u1@example.test", std::nullopt, std::nullopt};
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace nuvex::app::account::testing
