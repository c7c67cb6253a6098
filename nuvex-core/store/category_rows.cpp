/*
 * Loads, saves and deletes the rows of the categories table. Each Store method holds the lock
 * while it uses the connection. Loading passes `read_category` to the shared row loop, which skips
 * rows that fail; saving converts the folder and the extension list to text before it binds them.
 */
#include "nuvex-core/store/detail/row_helpers.hpp"
#include "nuvex-core/store/store.hpp"

namespace nuvex::core::store {
namespace {

// The column numbers follow the SELECT in `load_categories`, so both must change together. The
// first column that cannot be read ends the row with its error.
sqlite::Result<Category> read_category(const sqlite::Statement& row) {
  Category c;
  auto id = row.text(0);
  if (!id) return std::unexpected(id.error());
  c.id = std::move(*id);
  auto name = row.text(1);
  if (!name) return std::unexpected(name.error());
  c.name = std::move(*name);
  auto icon = row.text(2);
  if (!icon) return std::unexpected(icon.error());
  c.icon = std::move(*icon);
  // Text that does not read as a list gives no extensions and keeps the category; a column that is
  // not text fails the row.
  auto extensions = detail::json_column(row, 3, std::vector<std::string>{});
  if (!extensions) return std::unexpected(extensions.error());
  c.extensions = std::move(*extensions);
  auto save_dir = row.optional_text(4);
  if (!save_dir) return std::unexpected(save_dir.error());
  // Two layers: the outer result tells whether the read worked, the inner optional is empty for
  // NULL, which leaves the category without a folder.
  if (*save_dir) c.save_dir = std::filesystem::path(**save_dir);
  auto builtin = row.flag(5);
  if (!builtin) return std::unexpected(builtin.error());
  c.builtin = *builtin;
  auto position = row.int64(6);
  if (!position) return std::unexpected(position.error());
  c.position = *position;
  return c;
}

}  // namespace

Result<std::vector<Category>> Store::load_categories() {
  auto locked = lock();
  auto stmt = locked.db().prepare(
      "SELECT id, name, icon, extensions, save_dir, builtin, position FROM categories ORDER BY position");
  if (!stmt) return std::unexpected(stmt.error());
  return detail::load_rows<Category>(*stmt, "categories", read_category);
}

// Both conversions come before the lock, so a folder or list that cannot be stored returns without
// touching the database. On an existing id, `builtin` is absent from the update part and the row
// keeps the flag it was inserted with.
Result<void> Store::upsert_category(const Category& category) {
  std::optional<std::string> save_dir;
  if (category.save_dir) {
    auto text = detail::folder_text(*category.save_dir, "the category's folder");
    if (!text) return std::unexpected(text.error());
    save_dir = std::move(*text);
  }
  auto extensions = json::write_text(category.extensions);
  if (!extensions) return std::unexpected(StoreError{StoreError::InvalidValue{extensions.error().message()}});

  auto locked = lock();
  auto stmt = locked.db().prepare(
      "INSERT INTO categories(id, name, icon, extensions, save_dir, builtin, position) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
      "ON CONFLICT(id) DO UPDATE SET name=excluded.name, icon=excluded.icon, "
      "extensions=excluded.extensions, save_dir=excluded.save_dir, position=excluded.position");
  if (!stmt) return std::unexpected(stmt.error());
  for (auto r : {stmt->bind(1, category.id), stmt->bind(2, category.name), stmt->bind(3, category.icon),
                 stmt->bind(4, *extensions), stmt->bind(5, save_dir),
                 stmt->bind(6, std::int64_t{category.builtin ? 1 : 0}), stmt->bind(7, category.position)}) {
    if (!r) return r;
  }
  return stmt->run();
}

// The `builtin=0` condition keeps built-in rows in the table. An id that matches no row is not an
// error.
Result<void> Store::delete_category(std::string_view id) {
  auto locked = lock();
  return detail::update_then_delete(locked.db(), "UPDATE downloads SET category='other' WHERE category=?1",
                                    "DELETE FROM categories WHERE id=?1 AND builtin=0", id);
}

}  // namespace nuvex::core::store
