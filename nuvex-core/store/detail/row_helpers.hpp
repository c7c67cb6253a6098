#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/store/sqlite/database.hpp"

namespace nuvex::core::store::detail {

inline constexpr std::string_view kStoreTarget = "nuvex_core::store";

// A JSON text column read as the record T; text that does not read as T gives `fallback`.
// A column that is not text is an error.
template <typename T>
sqlite::Result<T> json_column(const sqlite::Statement& row, int column, T fallback) {
  auto text = row.text(column);
  if (!text) return std::unexpected(text.error());
  auto parsed = json::read_text<T>(*text);
  if (!parsed) return fallback;
  return std::move(*parsed);
}

// A free JSON value column; text that is not JSON gives null.
sqlite::Result<json::Value> json_value_column(const sqlite::Statement& row, int column);

// A folder path as column text; a name that is not UTF-8 is refused rather than stored altered.
sqlite::Result<std::string> folder_text(const std::filesystem::path& path, std::string_view what);

// Runs `update` then `remove`, each with the id as ?1, in one transaction.
sqlite::Result<void> update_then_delete(sqlite::Database& db, const char* update, const char* remove,
                                        std::string_view id);

// Logs a row that a load skipped: its table, its id when readable, and why.
void log_skipped_row(std::string_view table, const sqlite::Statement& row, const StoreError& error);

// Runs every row of `stmt` through `read`; rows that fail are logged and skipped.
template <typename T, typename Read>
sqlite::Result<std::vector<T>> load_rows(sqlite::Statement& stmt, std::string_view table, Read read) {
  std::vector<T> out;
  while (true) {
    auto more = stmt.step();
    if (!more) return std::unexpected(more.error());
    if (!*more) return out;
    sqlite::Result<T> item = read(stmt);
    if (item) {
      out.push_back(std::move(*item));
    } else {
      log_skipped_row(table, stmt, item.error());
    }
  }
}

}  // namespace nuvex::core::store::detail
