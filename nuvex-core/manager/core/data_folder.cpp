#include "nuvex-core/manager/core/data_folder.hpp"

#include <fmt/format.h>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/local_time.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/store/recover.hpp"

namespace nuvex::core::manager::core {

std::expected<void, std::string> make_data_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return std::unexpected("create data dir: " + dir.string() + ": " + ec.message());
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  if (ec) return std::unexpected("make the data folder private: " + dir.string() + ": " + ec.message());
  std::filesystem::create_directory(dir / "logs", ec);  // a log folder that cannot be made is no reason to stop
  return {};
}

std::expected<platform::FolderLock, std::string> take_data_folder_lock(const std::filesystem::path& dir) {
  auto lock = platform::FolderLock::take(dir / kDataFolderLockName);
  if (lock) return std::move(*lock);
  const auto& refusal = lock.error();
  using Why = platform::FolderLock::Why;
  if (refusal.why == Why::held_elsewhere) {
    return std::unexpected("the data folder " + dir.string() + " is in use by another VANDU (data folder lock held by " +
                           refusal.text + ")");
  }
  if (refusal.why == Why::failed) return std::unexpected("data folder lock: " + refusal.text);
  log::warn(kLogTarget, "data folder lock unavailable, running without it: " + refusal.text);
  return platform::FolderLock();
}

std::expected<std::string, std::string> recover_data_folder_database(const std::filesystem::path& dir,
                                                                     std::shared_ptr<const platform::DataProtection> protection,
                                                                     std::chrono::system_clock::time_point now) {
  if (auto made = make_data_dir(dir); !made) return std::unexpected(made.error());
  auto lock = take_data_folder_lock(dir);
  if (!lock) return std::unexpected(lock.error() + "; quit it before recovering the database");
  const platform::LocalDateTime local = platform::to_local(now);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(local.time_of_day).count();
  const std::string stamp = fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", static_cast<int>(local.date.year()),
                                        static_cast<unsigned>(local.date.month()), static_cast<unsigned>(local.date.day()),
                                        seconds / 3600, seconds / 60 % 60, seconds % 60);
  auto recovered = store::recover_database(dir / kDatabaseFileName, std::move(protection), stamp);
  if (!recovered) return std::unexpected(recovered.error());
  std::string text = store::recovery_text(*recovered);
  log::warn(kLogTarget, "database recovered: " + text);
  return text;
}

}  // namespace nuvex::core::manager::core
