#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-core/store/download_item.hpp"
#include "nuvex-core/store/rows.hpp"

#include "nuvex-core/store/sqlite/database.hpp"
#include "nuvex-core/store/store_error.hpp"

namespace nuvex::core::store {

template <typename T>
using Result = std::expected<T, StoreError>;

class Store;

// Writes one item on a connection whose store lock the caller holds.
Result<void> upsert_download_row(sqlite::Database& db, const platform::DataProtection& protection,
                                 const DownloadItem& item);
// Writes the items in order in one transaction, all of them or none, on a connection whose store
// lock the caller holds.
Result<void> upsert_download_rows(sqlite::Database& db, const platform::DataProtection& protection,
                                  const std::vector<DownloadItem>& items);
// Deletes one item's row on a connection whose store lock the caller holds; an id without a row
// is no error.
Result<void> delete_download_row(sqlite::Database& db, std::string_view id);

// The application's SQLite store: one connection behind one lock. Every operation takes the lock
// for its whole run; callers that write several rows in one go hold a `Locked` for the sequence.
class Store {
 public:
  // Opens (creating when missing, mode 0600) and migrates the database file. `protection` seals
  // the secrets inside stored JSON texts.
  static Result<Store> open(const std::filesystem::path& path,
                            std::shared_ptr<const platform::DataProtection> protection);

  Store(Store&&) noexcept = default;
  Store& operator=(Store&&) noexcept = default;

  // Copies the write-ahead log into the main file and truncates it; a failure is logged only.
  void checkpoint();

  // Exclusive use of the connection for the life of the object.
  class Locked {
   public:
    sqlite::Database& db() { return *db_; }

   private:
    friend class Store;
    Locked(std::mutex& m, sqlite::Database& db) : lock_(m), db_(&db) {}
    std::unique_lock<std::mutex> lock_;
    sqlite::Database* db_;
  };
  Locked lock() { return Locked(*mutex_, db_); }

  // Settings rows: the text is stored and returned as it is (the settings model seals its own
  // secrets).
  Result<std::optional<std::string>> get_setting(std::string_view key);
  Result<void> put_setting(std::string_view key, std::string_view value);

  // Loads skip a row that cannot be read (logged with its table and id) and go on.
  Result<std::vector<Category>> load_categories();
  Result<void> upsert_category(const Category& category);
  // Moves the category's downloads to "other", then deletes it unless built in; one transaction.
  Result<void> delete_category(std::string_view id);

  Result<std::vector<Queue>> load_queues();
  Result<void> upsert_queue(const Queue& queue);
  // Takes the queue's downloads out of any queue, then deletes it unless built in; one transaction.
  Result<void> delete_queue(std::string_view id);

  Result<std::vector<GrabberProject>> load_grabber_projects();
  Result<void> upsert_grabber_project(const GrabberProject& project);
  // Writes the project over its row, keeping `created_at`; false (nothing written) when the row
  // is gone, so a project deleted meanwhile stays deleted.
  Result<bool> update_grabber_project(const GrabberProject& project);
  Result<void> delete_grabber_project(std::string_view id);

  // Download rows. An item's first write fixes its `added_at`.
  Result<void> upsert_download(const DownloadItem& item);
  // Writes the items in order in one transaction: all of them or none.
  Result<void> upsert_downloads(const std::vector<DownloadItem>& items);
  Result<void> delete_download(std::string_view id);
  // Every readable row in ascending `added_at`; an unreadable row is logged and skipped.
  Result<std::vector<DownloadItem>> load_downloads();

  const platform::DataProtection& protection() const { return *protection_; }

 private:
  Store(sqlite::Database db, std::shared_ptr<const platform::DataProtection> protection)
      : db_(std::move(db)), mutex_(std::make_unique<std::mutex>()), protection_(std::move(protection)) {}
  sqlite::Database db_;
  std::unique_ptr<std::mutex> mutex_;  // the store lock
  std::shared_ptr<const platform::DataProtection> protection_;
};

}  // namespace nuvex::core::store
