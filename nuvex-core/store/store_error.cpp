#include "nuvex-core/store/store_error.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

namespace nuvex::core::store {
namespace {

template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;  // clang 16 (the fuzz build) does not deduce aggregates yet

}  // namespace

std::string_view store_error_kind_name(StoreErrorKind kind) {
  switch (kind) {
    case StoreErrorKind::Sqlite: return "sqlite";
    case StoreErrorKind::InvalidPath: return "invalid path";
    case StoreErrorKind::NulInPath: return "nul in path";
    case StoreErrorKind::InvalidColumnType: return "invalid column type";
    case StoreErrorKind::IntegerOutOfRange: return "integer out of range";
    case StoreErrorKind::NotUtf8: return "not UTF-8";
    case StoreErrorKind::UnsupportedVersion: return "unsupported version";
    case StoreErrorKind::InvalidValue: return "invalid value";
  }
  return "sqlite";
}

engine::records::RetryClass StoreError::retry_class() const {
  const auto* sqlite = std::get_if<Sqlite>(&payload);
  if (sqlite && (sqlite->primary == SQLITE_BUSY || sqlite->primary == SQLITE_LOCKED)) {
    return engine::records::RetryClass::MayMend;
  }
  return engine::records::RetryClass::Permanent;
}

bool StoreError::is_damage() const {
  const auto* sqlite = std::get_if<Sqlite>(&payload);
  return sqlite && (sqlite->primary == SQLITE_CORRUPT || sqlite->primary == SQLITE_NOTADB);
}

std::string StoreError::message() const {
  return std::visit(
      Overload{
          [](const Sqlite& e) {
            std::string text = !e.message.empty() ? e.message
                                                  : fmt::format("Error code {}: {}", e.extended, sqlite3_errstr(e.extended));
            if (e.operation.empty()) return text;
            return fmt::format("{} {}: {}", e.operation, e.file, text);
          },
          [](const InvalidPath& e) { return fmt::format("Invalid path: {}", e.path); },
          [](const NulInPath& e) { return fmt::format("nul byte found in provided data at position: {}", e.position); },
          [](const InvalidColumnType& e) {
            return fmt::format("Invalid column type {} at index: {}, name: {}", e.type, e.index, e.name);
          },
          [](const IntegerOutOfRange& e) { return fmt::format("Integer {} out of range at index {}", e.value, e.index); },
          [](const NotUtf8& e) { return fmt::format("{} at index {}", e.error, e.index); },
          [](const UnsupportedVersion& e) {
            return fmt::format(
                "database schema version {} is newer than this program supports ({}); it was left unchanged",
                e.found, e.supported);
          },
          [](const InvalidValue& e) { return e.what; },
      },
      payload);
}

}  // namespace nuvex::core::store
