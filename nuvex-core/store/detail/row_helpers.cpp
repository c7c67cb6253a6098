/*
 * Shared helpers for the row code: they turn columns and folder paths into values with errors, run
 * a paired update and delete, and log rows that a load skips.
 */
#include "nuvex-core/store/detail/row_helpers.hpp"

#include "nuvex-base/text/utf8.hpp"

namespace nuvex::core::store::detail {

sqlite::Result<json::Value> json_value_column(const sqlite::Statement& row, int column) {
  auto text = row.text(column);
  if (!text) return std::unexpected(text.error());
  auto parsed = json::parse(*text);
  // Unreadable JSON becomes null instead of an error, so the rest of the row still loads.
  if (!parsed) return json::Value();
  return std::move(*parsed);
}

sqlite::Result<std::string> folder_text(const std::filesystem::path& path, std::string_view what) {
  if (!text::is_valid_utf8(path.native())) {
    return std::unexpected(StoreError{StoreError::InvalidValue{
        std::string(what) + " is not valid UTF-8 and cannot be stored: " + path.native()}});
  }
  return path.native();
}

sqlite::Result<void> update_then_delete(sqlite::Database& db, const char* update, const char* remove,
                                        std::string_view id) {
  // Every early return below leaves before the commit, so the update is not committed without the
  // delete.
  auto tx = sqlite::Transaction::begin(db);
  if (!tx) return std::unexpected(tx.error());
  for (const char* sql : {update, remove}) {
    auto stmt = db.prepare(sql);
    if (!stmt) return std::unexpected(stmt.error());
    if (auto b = stmt->bind(1, id); !b) return b;
    if (auto r = stmt->run(); !r) return r;
  }
  return tx->commit();
}

void log_skipped_row(std::string_view table, const sqlite::Statement& row, const StoreError& error) {
  // Relies on the id being column 0 of the load's SELECT. The id itself may be what failed to
  // read, hence the "?".
  auto id = row.text(0);
  log::warn(kStoreTarget, "skipped an unreadable row",
            {{"table", table}, {"id", id ? *id : std::string("?")}, {"error", error.message()}});
}

}  // namespace nuvex::core::store::detail
