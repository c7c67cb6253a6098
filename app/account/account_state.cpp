/*
 * Keeps the signed-in session in memory and in a sealed file, and hands out the one shared account
 * object. A read at start fills memory from the file; later changes write or delete the file first
 * and then replace the copy in memory. Disk work happens outside the account lock, so readers of
 * the session do not wait for it. File trouble is logged and does not stop the change in memory.
 */
#include "app/account/account_state.hpp"

#include "app/account/sealed_file.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-engine/records/error_text.hpp"

namespace nuvex::app::account {
namespace {

constexpr std::string_view kAccountLog = "account";
constexpr std::string_view kSessionFile = "session.bin";

std::mutex g_slot_mutex;  // "account slot lock"
std::shared_ptr<AccountState> g_slot;

}  // namespace

std::uint64_t unix_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  // A negative count would wrap to a huge unsigned time, so it becomes 0.
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

AccountState::AccountState(std::filesystem::path folder, std::string device_id, AccountService service,
                           engine::http::HttpClient http, std::shared_ptr<const platform::DataProtection> protection,
                           Clock clock)
    : folder_(std::move(folder)),
      device_id_(std::move(device_id)),
      service_(std::move(service)),
      http_(std::move(http)),
      protection_(std::move(protection)),
      clock_(std::move(clock)) {}

std::optional<Sess> AccountState::session() const {
  std::lock_guard lock(account_mutex_);
  return session_;
}

void AccountState::set_session(std::optional<Sess> session) {
  // Held across both the file step and the swap below, so two callers cannot leave one's session
  // on disk and the other's in memory.
  std::lock_guard change(session_change_mutex_);
  const std::filesystem::path file = folder_ / kSessionFile;
  if (folder_.empty()) {
    // Without an account folder the session lives for this run only, never in the working folder.
  } else if (session) {
    auto text = json::write_text(*session);
    // A session that cannot be turned into JSON takes the same error path as a failed write, so
    // one warning covers both.
    auto written = text ? write_sealed_file(*protection_, file, *text)
                        : std::expected<void, std::string>(std::unexpected(text.error().message()));
    if (!written) log::warn(kAccountLog, "session not saved", {{"error", written.error()}});
  } else if (auto removed = remove_sealed_file(file); !removed) {
    log::warn(kAccountLog, "session file not deleted", {{"error", removed.error()}});
  }
  std::lock_guard lock(account_mutex_);
  session_ = std::move(session);
}

void AccountState::load_session() {
  const std::filesystem::path file = folder_ / kSessionFile;
  std::optional<Sess> loaded;
  // With an empty folder the path would be the bare file name in the working folder, so nothing is
  // read.
  if (auto plain = folder_.empty() ? std::nullopt : read_sealed_file(*protection_, file)) {
    auto read = json::read_text<Sess>(*plain);
    if (read) {
      loaded = std::move(*read);
    } else {
      log::warn(kAccountLog, "session file not read: not a session", {{"file", file.string()}});
    }
  }
  std::lock_guard lock(account_mutex_);
  // When nothing could be read, `loaded` is empty and this clears any session held before.
  session_ = std::move(loaded);
}

std::expected<engine::http::HttpClient, std::string> account_http_client(const AccountService& service) {
  engine::http::ClientSettings settings;
  settings.tls.ca_file = service.ca_file;
  settings.connect_timeout = kAccountRequestLimit;
  settings.read_timeout = kAccountRequestLimit;
  settings.total_timeout = kAccountRequestLimit;
  settings.https_only = true;
  auto client = engine::http::build_http_client(settings);
  if (!client) return std::unexpected(engine::records::short_text(client.error()));
  return std::move(*client);
}

void set_account_slot(std::shared_ptr<AccountState> account) {
  std::lock_guard lock(g_slot_mutex);
  // The first non-null account wins; a null one leaves the slot open for a later call.
  if (!g_slot) g_slot = std::move(account);
}

std::shared_ptr<AccountState> account_slot() {
  std::lock_guard lock(g_slot_mutex);
  return g_slot;
}

}  // namespace nuvex::app::account
