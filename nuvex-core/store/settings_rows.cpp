#include "nuvex-core/store/store.hpp"

namespace nuvex::core::store {

Result<std::optional<std::string>> Store::get_setting(std::string_view key) {
  auto locked = lock();
  auto stmt = locked.db().prepare("SELECT value FROM settings WHERE key=?1");
  if (!stmt) return std::unexpected(stmt.error());
  if (auto b = stmt->bind(1, key); !b) return std::unexpected(b.error());
  auto row = stmt->step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::optional<std::string>{};
  auto value = stmt->text(0);
  if (!value) return std::unexpected(value.error());
  return std::optional<std::string>(std::move(*value));
}

Result<void> Store::put_setting(std::string_view key, std::string_view value) {
  auto locked = lock();
  auto stmt = locked.db().prepare(
      "INSERT INTO settings(key, value) VALUES (?1, ?2) "
      "ON CONFLICT(key) DO UPDATE SET value=excluded.value");
  if (!stmt) return std::unexpected(stmt.error());
  if (auto b = stmt->bind(1, key); !b) return b;
  if (auto b = stmt->bind(2, value); !b) return b;
  return stmt->run();
}

}  // namespace nuvex::core::store
