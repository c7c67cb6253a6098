#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace nuvex::core::store {

// The error value of every store operation. `message()` is the text shown to the user.
struct StoreError {
  struct Sqlite {
    int primary = 0;
    int extended = 0;
    std::string message;  // SQLite's message; empty when it gave none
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
      kind;

  std::string message() const;
};

}  // namespace nuvex::core::store
