/*
 * Builds the account's HTTP client and keeps the one account that the whole process shares.
 */
#include "app/shell/account_state.hpp"

#include <mutex>

#include "nuvex-engine/records/error_text.hpp"

namespace nuvex::app::shell {
namespace {
std::mutex g_slot_mutex;  // "account slot lock"
std::shared_ptr<AccountState> g_slot;
}  // namespace

std::expected<engine::http::HttpClient, std::string> account_http_client() {
  engine::http::ClientSettings settings;
  // Both limits bound a single wait, not the whole request: an answer whose pieces arrive 15 s
  // apart never reaches the 20 s.
  settings.connect_timeout = kAccountRequestLimit;
  settings.read_timeout = kAccountRequestLimit;
  auto client = engine::http::build_http_client(settings);
  if (!client) return std::unexpected(engine::records::short_text(client.error()));
  return std::move(*client);
}

// A null account leaves the slot empty, so a later call can still fill it.
void set_account_slot(std::shared_ptr<AccountState> account) {
  std::lock_guard lock(g_slot_mutex);
  if (!g_slot) g_slot = std::move(account);
}

// Null until the slot is set. The lock covers the pointer only, not the account behind it.
std::shared_ptr<AccountState> account_slot() {
  std::lock_guard lock(g_slot_mutex);
  return g_slot;
}

}  // namespace nuvex::app::shell
