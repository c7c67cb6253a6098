/*
 * Keeps grabber projects in their table, with configuration and results as JSON text. The login
 * secrets inside the configuration are sealed on a copy when saving and opened again when loading.
 * Two ways of saving exist: one creates the row when needed, the other changes only an existing
 * row and reports whether it found one.
 */
#include <array>

#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-core/store/detail/row_helpers.hpp"
#include "nuvex-core/store/protected_members.hpp"
#include "nuvex-core/store/store.hpp"

namespace nuvex::core::store {
namespace {

// Used by both saving and loading. If a path were dropped here, values already sealed under it
// would load in their sealed form.
const std::array<MemberPath, 2> kConfigSecrets{MemberPath{"login", "cookies"}, MemberPath{"login", "password"}};

}  // namespace

Result<std::vector<GrabberProject>> Store::load_grabber_projects() {
  auto locked = lock();
  auto stmt = locked.db().prepare(
      "SELECT id, name, config, results, created_at, updated_at FROM grabber_projects ORDER BY created_at");
  if (!stmt) return std::unexpected(stmt.error());
  // Configuration or results that are not valid JSON load as null and the project is kept. Any
  // other column that cannot be read fails the row, which is then logged and skipped.
  return detail::load_rows<GrabberProject>(*stmt, "grabber_projects", [&](const sqlite::Statement& row)
                                               -> sqlite::Result<GrabberProject> {
    GrabberProject p;
    auto id = row.text(0);
    if (!id) return std::unexpected(id.error());
    p.id = std::move(*id);
    auto name = row.text(1);
    if (!name) return std::unexpected(name.error());
    p.name = std::move(*name);
    auto config = detail::json_value_column(row, 2);
    if (!config) return std::unexpected(config.error());
    p.config = std::move(*config);
    // Must follow the parse, since it walks the parsed members; a missing login is passed over.
    unprotect_members(p.config, kConfigSecrets, *protection_);
    auto results = detail::json_value_column(row, 3);
    if (!results) return std::unexpected(results.error());
    p.results = std::move(*results);
    auto created = row.int64(4);
    if (!created) return std::unexpected(created.error());
    p.created_at = *created;
    auto updated = row.int64(5);
    if (!updated) return std::unexpected(updated.error());
    p.updated_at = *updated;
    return p;
  });
}

// Creates the project or replaces it by id. `created_at` is bound for the insert only: an existing
// row keeps its own, and with it its place in the load order.
Result<void> Store::upsert_grabber_project(const GrabberProject& project) {
  // Sealing works in place, so it is done on a copy and the caller's project keeps its readable
  // login.
  json::Value config = project.config;
  if (auto r = protect_members(config, kConfigSecrets, *protection_); !r) return r;
  std::string config_text = json::to_text(config);
  std::string results_text = json::to_text(project.results);
  auto locked = lock();
  auto stmt = locked.db().prepare(
      "INSERT INTO grabber_projects(id, name, config, results, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
      "ON CONFLICT(id) DO UPDATE SET name=excluded.name, config=excluded.config, "
      "results=excluded.results, updated_at=excluded.updated_at");
  if (!stmt) return std::unexpected(stmt.error());
  for (auto r : {stmt->bind(1, project.id), stmt->bind(2, project.name), stmt->bind(3, config_text),
                 stmt->bind(4, results_text), stmt->bind(5, project.created_at), stmt->bind(6, project.updated_at)}) {
    if (!r) return r;
  }
  return stmt->run();
}

// Never inserts, so a late save cannot bring back a project deleted in the meantime; it returns
// false for one.
Result<bool> Store::update_grabber_project(const GrabberProject& project) {
  json::Value config = project.config;
  if (auto r = protect_members(config, kConfigSecrets, *protection_); !r) return std::unexpected(r.error());
  std::string config_text = json::to_text(config);
  std::string results_text = json::to_text(project.results);
  auto locked = lock();
  auto stmt = locked.db().prepare(
      "UPDATE grabber_projects SET name=?2, config=?3, results=?4, updated_at=?5 WHERE id=?1");
  if (!stmt) return std::unexpected(stmt.error());
  // `created_at` is not part of this statement, so `updated_at` is ?5 here and not ?6 as in the
  // upsert.
  for (auto r : {stmt->bind(1, project.id), stmt->bind(2, project.name), stmt->bind(3, config_text),
                 stmt->bind(4, results_text), stmt->bind(5, project.updated_at)}) {
    if (!r) return std::unexpected(r.error());
  }
  if (auto ran = stmt->run(); !ran) return std::unexpected(ran.error());
  // Read under the same lock as the update, before another statement can replace the count. SQLite
  // counts a matched row even when its values did not change.
  return locked.db().changes() > 0;
}

Result<void> Store::delete_grabber_project(std::string_view id) {
  auto locked = lock();
  auto stmt = locked.db().prepare("DELETE FROM grabber_projects WHERE id=?1");
  if (!stmt) return std::unexpected(stmt.error());
  if (auto b = stmt->bind(1, id); !b) return b;
  return stmt->run();
}

}  // namespace nuvex::core::store
