#pragma once

#include <filesystem>
#include <mutex>

#include "nuvex-core/store/sqlite/database.hpp"
#include "nuvex-core/store/store_error.hpp"

namespace nuvex::core::store {

template <typename T>
using Result = std::expected<T, StoreError>;

// The application's SQLite store: one connection behind one lock. Every operation takes the lock
// for its whole run; callers that write several rows in one go hold a `Locked` for the sequence.
class Store {
 public:
  // Opens (creating when missing, mode 0600) and migrates the database file.
  static Result<Store> open(const std::filesystem::path& path);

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

 private:
  explicit Store(sqlite::Database db) : db_(std::move(db)), mutex_(std::make_unique<std::mutex>()) {}
  sqlite::Database db_;
  std::unique_ptr<std::mutex> mutex_;  // the store lock
};

}  // namespace nuvex::core::store
