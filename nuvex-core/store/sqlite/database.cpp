#include "nuvex-core/store/sqlite/database.hpp"

#include <sqlite3.h>

#include <fmt/format.h>

#include <limits>
#include <utility>

#include "nuvex-base/text/utf8.hpp"

namespace nuvex::core::store::sqlite {

std::string disk_operation(int extended) {
  switch (extended) {
    case SQLITE_IOERR_READ:
    case SQLITE_IOERR_SHORT_READ: return "read";
    case SQLITE_IOERR_WRITE:
    case SQLITE_FULL: return "write";
    case SQLITE_IOERR_FSYNC: return "fsync";
    case SQLITE_IOERR_DIR_FSYNC: return "fsync the folder of";
    case SQLITE_IOERR_TRUNCATE: return "truncate";
    case SQLITE_IOERR_FSTAT: return "stat";
    case SQLITE_IOERR_DELETE:
    case SQLITE_IOERR_DELETE_NOENT: return "delete";
    case SQLITE_IOERR_ACCESS: return "check access to";
    case SQLITE_IOERR_LOCK:
    case SQLITE_IOERR_RDLOCK:
    case SQLITE_IOERR_UNLOCK:
    case SQLITE_IOERR_CHECKRESERVEDLOCK: return "lock";
    case SQLITE_IOERR_CLOSE:
    case SQLITE_IOERR_DIR_CLOSE: return "close";
    case SQLITE_IOERR_SHMOPEN:
    case SQLITE_IOERR_SHMSIZE:
    case SQLITE_IOERR_SHMLOCK:
    case SQLITE_IOERR_SHMMAP: return "map the shared memory of";
    case SQLITE_IOERR_SEEK: return "seek in";
    case SQLITE_IOERR_MMAP: return "map";
    default: break;
  }
  if ((extended & 0xff) == SQLITE_CANTOPEN) return "open";
  if ((extended & 0xff) == SQLITE_IOERR) return "do I/O on";
  if ((extended & 0xff) == SQLITE_FULL) return "write";
  return {};
}

namespace {

StoreError sqlite_error(sqlite3* db, int rc, std::string_view file = {}) {
  StoreError::Sqlite e;
  e.primary = rc & 0xff;
  e.extended = db != nullptr ? sqlite3_extended_errcode(db) : rc;
  if ((e.extended & 0xff) != e.primary) e.extended = rc;
  if (db != nullptr) {
    const char* msg = sqlite3_errmsg(db);
    // sqlite3_errmsg falls back to the code's generic text; keep it, it is SQLite's message.
    if (msg != nullptr) e.message = msg;
  }
  e.operation = disk_operation(e.extended);
  if (!e.operation.empty()) {
    const char* name = db != nullptr && file.empty() ? sqlite3_db_filename(db, "main") : nullptr;
    e.file = name != nullptr && *name != '\0' ? std::string(name) : std::string(file);
  }
  return StoreError{e};
}

std::string type_name(int type) {
  switch (type) {
    case SQLITE_NULL: return "Null";
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    default: return "Blob";
  }
}

// The first bad sequence, described the way a UTF-8 decoder reports it: "incomplete" when the
// text ends inside a sequence that could still be well formed, otherwise how many bytes of it
// were good before the one that cannot follow (a byte that can never start one counts as 1).
std::string utf8_error(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    std::size_t width = 0;
    if (lead >= 0xC2 && lead <= 0xDF) width = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) width = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) width = 4;
    if (width == 0) return fmt::format("invalid utf-8 sequence of 1 bytes from index {}", at);
    // The second byte's range depends on the lead (no overlong forms, surrogates or values
    // above U+10FFFF); later ones are plain continuation bytes.
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    for (std::size_t i = 1; i < width; ++i) {
      if (at + i >= bytes.size()) return fmt::format("incomplete utf-8 byte sequence from index {}", at);
      auto next = static_cast<unsigned char>(bytes[at + i]);
      if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
        return fmt::format("invalid utf-8 sequence of {} bytes from index {}", i, at);
      }
    }
    at += width;
  }
  return "invalid utf-8";
}

}  // namespace

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    if (stmt_ != nullptr) sqlite3_finalize(stmt_);
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

Statement::~Statement() {
  if (stmt_ != nullptr) sqlite3_finalize(stmt_);
}

Result<void> Statement::bind(int index, std::string_view text) {
  int rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) return std::unexpected(sqlite_error(db_, rc));
  return {};
}

Result<void> Statement::bind(int index, std::int64_t value) {
  int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) return std::unexpected(sqlite_error(db_, rc));
  return {};
}

Result<void> Statement::bind_null(int index) {
  int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) return std::unexpected(sqlite_error(db_, rc));
  return {};
}

Result<void> Statement::bind(int index, const std::optional<std::string>& text) {
  return text ? bind(index, std::string_view(*text)) : bind_null(index);
}

Result<void> Statement::bind(int index, const std::optional<std::int64_t>& value) {
  return value ? bind(index, *value) : bind_null(index);
}

Result<void> Statement::bind_column_of(int index, const Statement& from, int column) {
  int rc = sqlite3_bind_value(stmt_, index, sqlite3_column_value(from.stmt_, column));
  if (rc != SQLITE_OK) return std::unexpected(sqlite_error(db_, rc));
  return {};
}

Result<bool> Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return std::unexpected(sqlite_error(db_, rc));
}

Result<void> Statement::run() {
  while (true) {
    auto row = step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return {};
  }
}

Result<void> Statement::reset() {
  int rc = sqlite3_reset(stmt_);
  if (rc != SQLITE_OK) return std::unexpected(sqlite_error(db_, rc));
  sqlite3_clear_bindings(stmt_);
  return {};
}

StoreError Statement::type_error(int column) const {
  const char* name = sqlite3_column_name(stmt_, column);
  return StoreError{StoreError::InvalidColumnType{column, name != nullptr ? name : "", type_name(sqlite3_column_type(stmt_, column))}};
}

Result<std::string> Statement::checked_text(int column) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  int size = sqlite3_column_bytes(stmt_, column);
  std::string value(data != nullptr ? data : "", static_cast<std::size_t>(size));
  if (!text::is_valid_utf8(value)) return std::unexpected(StoreError{StoreError::NotUtf8{column, utf8_error(value)}});
  return value;
}

Result<std::string> Statement::text(int column) const {
  if (sqlite3_column_type(stmt_, column) != SQLITE_TEXT) return std::unexpected(type_error(column));
  return checked_text(column);
}

Result<std::optional<std::string>> Statement::optional_text(int column) const {
  int type = sqlite3_column_type(stmt_, column);
  if (type == SQLITE_NULL) return std::optional<std::string>{};
  if (type != SQLITE_TEXT) return std::unexpected(type_error(column));
  auto value = checked_text(column);
  if (!value) return std::unexpected(value.error());
  return std::optional<std::string>(std::move(*value));
}

Result<std::int64_t> Statement::int64(int column) const {
  if (sqlite3_column_type(stmt_, column) != SQLITE_INTEGER) return std::unexpected(type_error(column));
  return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, column));
}

Result<std::optional<std::int64_t>> Statement::optional_int64(int column) const {
  int type = sqlite3_column_type(stmt_, column);
  if (type == SQLITE_NULL) return std::optional<std::int64_t>{};
  if (type != SQLITE_INTEGER) return std::unexpected(type_error(column));
  return std::optional<std::int64_t>(sqlite3_column_int64(stmt_, column));
}

Result<bool> Statement::flag(int column) const {
  auto v = int64(column);
  if (!v) return std::unexpected(v.error());
  return *v != 0;
}

Result<std::optional<bool>> Statement::optional_flag(int column) const {
  auto v = optional_int64(column);
  if (!v) return std::unexpected(v.error());
  if (!*v) return std::optional<bool>{};
  return std::optional<bool>(**v != 0);
}

Result<std::uint64_t> Statement::u64_bits(int column) const {
  auto v = int64(column);
  if (!v) return std::unexpected(v.error());
  return static_cast<std::uint64_t>(*v);
}

Result<std::uint32_t> Statement::u32(int column) const {
  auto v = int64(column);
  if (!v) return std::unexpected(v.error());
  if (*v < 0 || *v > static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max())) {
    return std::unexpected(StoreError{StoreError::IntegerOutOfRange{column, *v}});
  }
  return static_cast<std::uint32_t>(*v);
}

namespace {

// Opens a connection with the given flags; a failure is the store's error naming the file.
Result<sqlite3*> open_connection(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    StoreError e = sqlite_error(db, rc, path);
    sqlite3_close_v2(db);
    return std::unexpected(std::move(e));
  }
  sqlite3_extended_result_codes(db, 1);
  return db;
}

}  // namespace

Result<Database> Database::open(const std::string& path) {
  auto db = open_connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
  if (!db) return std::unexpected(std::move(db.error()));
  return Database(*db);
}

Result<Database> Database::open_read_only(const std::string& path) {
  auto db = open_connection(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  if (!db) return std::unexpected(std::move(db.error()));
  return Database(*db);
}

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      cached_(std::exchange(other.cached_, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
    std::swap(cached_, other.cached_);
  }
  return *this;
}

Database::~Database() { close(); }

void Database::close() {
  if (cached_) cached_->clear();
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

Result<void> Database::exec(const std::string& batch) {
  int rc = sqlite3_exec(db_, batch.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(sqlite_error(db_, rc));
  return {};
}

Result<Statement> Database::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(sqlite_error(db_, rc));
  return Statement(db_, stmt);
}

Result<Statement*> Database::prepare_cached(std::string_view sql) {
  auto it = cached_->find(sql);
  if (it == cached_->end()) {
    auto stmt = prepare(sql);
    if (!stmt) return std::unexpected(stmt.error());
    it = cached_->emplace(std::string(sql), std::move(*stmt)).first;
  } else {
    // A failed earlier run reports its error again here; the statement is ready all the same.
    sqlite3_reset(it->second.stmt_);
    sqlite3_clear_bindings(it->second.stmt_);
  }
  return &it->second;
}

std::int64_t Database::changes() const { return sqlite3_changes64(db_); }

StoreError Database::error(int rc) const { return sqlite_error(db_, rc); }

Result<Transaction> Transaction::begin(Database& db) {
  if (auto r = db.exec("BEGIN;"); !r) return std::unexpected(r.error());
  return Transaction(db);
}

Transaction::~Transaction() {
  if (db_ != nullptr) (void)db_->exec("ROLLBACK;");
}

Result<void> Transaction::commit() {
  auto r = db_->exec("COMMIT;");
  if (r) db_ = nullptr;
  return r;
}

}  // namespace nuvex::core::store::sqlite
