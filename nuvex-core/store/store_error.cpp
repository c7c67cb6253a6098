#include "nuvex-core/store/store_error.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

namespace nuvex::core::store {
namespace {

template <class... F>
struct Overload : F... {
  using F::operator()...;
};

}  // namespace

std::string StoreError::message() const {
  return std::visit(
      Overload{
          [](const Sqlite& e) {
            if (!e.message.empty()) return e.message;
            return fmt::format("Error code {}: {}", e.extended, sqlite3_errstr(e.extended));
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
      kind);
}

}  // namespace nuvex::core::store
