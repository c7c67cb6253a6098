#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-core/store/store_error.hpp"

struct sqlite3;
struct sqlite3_stmt;

// A thin layer over the SQLite C API: owned handles, bound parameters, typed column reads whose
// failures are `StoreError` values.
namespace nuvex::core::store::sqlite {

template <typename T>
using Result = std::expected<T, StoreError>;

// What the disk was asked to do when SQLite failed with this extended code ("write", "open",
// "fsync", ...); empty for a failure that is not the disk's.
std::string disk_operation(int extended);

class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Parameters are numbered from 1.
  Result<void> bind(int index, std::string_view text);
  Result<void> bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  Result<void> bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Result<void> bind(int index, std::int64_t value);
  Result<void> bind_null(int index);
  Result<void> bind(int index, const std::optional<std::string>& text);
  Result<void> bind(int index, const std::optional<std::int64_t>& value);
  // Binds the value of `from`'s column in its current row as it is stored, whatever its type
  // (a copy of a row between connections).
  Result<void> bind_column_of(int index, const Statement& from, int column);

  // Advances to the next row: true while a row is there, false when done.
  Result<bool> step();
  // Runs the statement to its end, ignoring rows.
  Result<void> run();
  Result<void> reset();

  // Columns are numbered from 0. A column whose type does not fit is the column-type error.
  Result<std::string> text(int column) const;
  Result<std::optional<std::string>> optional_text(int column) const;
  Result<std::int64_t> int64(int column) const;
  Result<std::optional<std::int64_t>> optional_int64(int column) const;
  // Any non-zero integer is true.
  Result<bool> flag(int column) const;
  Result<std::optional<bool>> optional_flag(int column) const;
  // An unsigned 64-bit value stored as the signed integer with the same bits.
  Result<std::uint64_t> u64_bits(int column) const;
  Result<std::uint32_t> u32(int column) const;

 private:
  friend class Database;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  StoreError type_error(int column) const;
  Result<std::string> checked_text(int column) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  // Opens read-write, creating the file, with URI names and SQLite's own mutex off.
  static Result<Database> open(const std::string& path);
  // Opens an existing file read-only, with SQLite's own mutex off.
  static Result<Database> open_read_only(const std::string& path);

  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  // Runs a batch of statements, ignoring any rows they return.
  Result<void> exec(const std::string& batch);
  Result<Statement> prepare(std::string_view sql);
  // The connection's own compiled statement for the text, compiled on first use and kept until
  // the connection closes; reset (bindings cleared) before it is handed out. For statements run
  // once per row, whose compiling would otherwise cost more than the row.
  Result<Statement*> prepare_cached(std::string_view sql);
  // Rows changed by the last statement.
  std::int64_t changes() const;

  // The error for a failed call with result code `rc`.
  StoreError error(int rc) const;

 private:
  explicit Database(sqlite3* db) : db_(db) {}
  // Finalizes the cached statements, then closes the connection. A moved-from connection has
  // neither.
  void close();
  sqlite3* db_ = nullptr;
  std::unique_ptr<std::map<std::string, Statement, std::less<>>> cached_ =
      std::make_unique<std::map<std::string, Statement, std::less<>>>();
};

// A scope that commits only when told to; otherwise it rolls back when it ends.
class Transaction {
 public:
  static Result<Transaction> begin(Database& db);
  Transaction(Transaction&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  Result<void> commit();

 private:
  explicit Transaction(Database& db) : db_(&db) {}
  Database* db_;
};

}  // namespace nuvex::core::store::sqlite
