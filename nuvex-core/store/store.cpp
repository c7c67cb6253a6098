#include "nuvex-core/store/store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-core/store/schema.hpp"

namespace nuvex::core::store {
namespace {

constexpr std::string_view kPragmas =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;"
    "PRAGMA foreign_keys=ON;"
    "PRAGMA busy_timeout=5000;";

// The stored version, or none when the row is missing or its text is not a plain integer.
Result<std::optional<std::int64_t>> stored_version(sqlite::Database& db) {
  auto stmt = db.prepare("SELECT value FROM meta WHERE key='schema_version'");
  if (!stmt) return std::unexpected(stmt.error());
  auto row = stmt->step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::optional<std::int64_t>{};
  auto text = stmt->text(0);
  if (!text) return std::unexpected(text.error());
  return parse_schema_version(*text);
}

Result<void> write_version(sqlite::Database& db) {
  auto stmt = db.prepare("INSERT OR REPLACE INTO meta(key, value) VALUES ('schema_version', ?1)");
  if (!stmt) return std::unexpected(stmt.error());
  const std::string version = std::to_string(kSchemaVersion);
  if (auto b = stmt->bind(1, std::string_view(version)); !b) return b;
  return stmt->run();
}

Result<void> migrate(sqlite::Database& db) {
  if (auto r = db.exec(std::string(kCreateMeta)); !r) return r;
  auto version = stored_version(db);
  if (!version) return std::unexpected(version.error());
  if (*version && **version > kSchemaVersion) {
    return std::unexpected(StoreError{StoreError::UnsupportedVersion{**version, kSchemaVersion}});
  }
  if (*version && **version >= 1) return {};
  // The tables and the version row commit together, so no crash can leave tables without a
  // version (which would make every later open fail).
  auto tx = sqlite::Transaction::begin(db);
  if (!tx) return std::unexpected(tx.error());
  if (auto r = db.exec(kSchemaV1); !r) return r;
  if (auto r = write_version(db); !r) return r;
  return tx->commit();
}

}  // namespace

Result<Store> Store::open(const std::filesystem::path& path,
                          std::shared_ptr<const platform::DataProtection> protection) {
  const std::string& text = path.native();
  if (auto nul = text.find('\0'); nul != std::string::npos) {
    return std::unexpected(StoreError{StoreError::NulInPath{nul}});
  }
  if (!text::is_valid_utf8(text)) return std::unexpected(StoreError{StoreError::InvalidPath{path.string()}});

  // The file holds secrets: create it private before SQLite does (its journals copy the mode).
  if (int fd = ::open(text.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600); fd >= 0) {
    ::close(fd);
  }

  auto db = sqlite::Database::open(text);
  if (!db) return std::unexpected(db.error());
  if (auto r = db->exec(std::string(kPragmas)); !r) return std::unexpected(r.error());
  Store store(std::move(*db), std::move(protection));
  {
    auto locked = store.lock();
    if (auto r = migrate(locked.db()); !r) return std::unexpected(r.error());
  }
  return store;
}

void Store::checkpoint() {
  auto locked = lock();
  if (auto r = locked.db().exec("PRAGMA wal_checkpoint(TRUNCATE);"); !r) {
    log::warn("nuvex_core::db", "database checkpoint failed: " + r.error().message());
  }
}

}  // namespace nuvex::core::store
