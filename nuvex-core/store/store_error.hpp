#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "nuvex-engine/records/retry_class.hpp"

namespace nuvex::core::store {

// What kind of failure a store error is. Stable values (the order of `StoreError::payload`).
enum class StoreErrorKind : std::uint8_t {
  Sqlite = 0,
  InvalidPath = 1,
  NulInPath = 2,
  InvalidColumnType = 3,
  IntegerOutOfRange = 4,
  NotUtf8 = 5,
  UnsupportedVersion = 6,
  InvalidValue = 7,
};

std::string_view store_error_kind_name(StoreErrorKind kind);

// The error value of every store operation. `message()` is the text shown to the user.
struct StoreError {
  struct Sqlite {
    int primary = 0;
    int extended = 0;
    std::string message;  // SQLite's message; empty when it gave none
    // For a failure of the disk (SQLITE_IOERR, SQLITE_CANTOPEN, SQLITE_FULL): what was being done
    // ("write", "open", ...) and to which file; empty otherwise.
    std::string operation;
    std::string file;
  };
  struct InvalidPath {
    std::string path;
  };
  struct NulInPath {
    std::size_t position = 0;
  };
  struct InvalidColumnType {
    int index = 0;
    std::string name;
    std::string type;  // Null, Integer, Real, Text or Blob
  };
  struct IntegerOutOfRange {
    int index = 0;
    std::int64_t value = 0;
  };
  struct NotUtf8 {
    int index = 0;
    std::string error;
  };
  // The database was written by a newer program; it is left untouched.
  struct UnsupportedVersion {
    std::int64_t found = 0;
    std::int64_t supported = 0;
  };
  // A value the store refuses to write (a save folder whose name is not UTF-8).
  struct InvalidValue {
    std::string what;
  };

  std::variant<Sqlite, InvalidPath, NulInPath, InvalidColumnType, IntegerOutOfRange, NotUtf8, UnsupportedVersion,
               InvalidValue>
      payload;

  StoreErrorKind kind() const { return static_cast<StoreErrorKind>(payload.index()); }
  // A busy or locked database (SQLITE_BUSY, SQLITE_LOCKED) may clear: MayMend. All else is
  // Permanent: repeating the same operation gives the same answer.
  engine::records::RetryClass retry_class() const;
  // SQLite found the file damaged or no database at all (SQLITE_CORRUPT, SQLITE_NOTADB).
  bool is_damage() const;
  // A disk failure reads "<operation> <file>: <SQLite's message>".
  std::string message() const;
};

}  // namespace nuvex::core::store
