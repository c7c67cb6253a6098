#include "nuvex-core/store/recover.hpp"

#include <fmt/format.h>

#include <array>
#include <limits>
#include <system_error>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/store/sqlite/database.hpp"
#include "nuvex-core/store/store.hpp"

namespace nuvex::core::store {
namespace {

constexpr std::string_view kRecoverTarget = "nuvex_core::db";

// The tables of the current schema that hold the user's rows (the version row is the new
// store's own), with the word a report counts them in.
struct CopiedTable {
  std::string_view name;
  std::string_view one, many;
};
constexpr std::array<CopiedTable, 5> kCopiedTables{{
    {"settings", "settings row", "settings rows"},
    {"categories", "category", "categories"},
    {"queues", "queue", "queues"},
    {"grabber_projects", "grabber project", "grabber projects"},
    {"downloads", "download", "downloads"},
}};

// The furthest a read skips past an unreadable page before it gives the table up.
constexpr std::int64_t kWidestSkip = std::int64_t{1} << 40;

std::filesystem::path suffixed_path(const std::filesystem::path& path, std::string_view suffix) {
  return std::filesystem::path(path.native() + std::string(suffix));
}

bool present_on_disk(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

std::filesystem::path free_aside_name(const std::filesystem::path& path, std::string_view stamp) {
  const std::string base = path.native() + ".damaged-" + std::string(stamp);
  std::filesystem::path candidate = base;
  for (int n = 2; present_on_disk(candidate) || present_on_disk(suffixed_path(candidate, "-wal")); ++n) candidate = base + "-" + std::to_string(n);
  return candidate;
}

// The column names of a table of the new store.
sqlite::Result<std::vector<std::string>> new_table_columns(sqlite::Database& db, std::string_view table) {
  auto stmt = db.prepare(fmt::format("SELECT name FROM pragma_table_info('{}')", table));
  if (!stmt) return std::unexpected(stmt.error());
  std::vector<std::string> names;
  while (true) {
    auto row = stmt->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
    auto name = stmt->text(0);
    if (!name) return std::unexpected(name.error());
    names.push_back(std::move(*name));
  }
  return names;
}

std::string joined_names(const std::vector<std::string>& names, std::string_view each) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += fmt::format(fmt::runtime(each), names[i], i + 1);
  }
  return out;
}

// Copies the rows of one table in rowid order. A step that fails (an unreadable page) is taken up
// again past the last row read, skipping further each time it fails in a row, so that the rows
// stored after the damage are still found.
TableRecovery copy_readable_rows(sqlite::Database& from, sqlite::Database& to, const CopiedTable& table) {
  TableRecovery done{std::string(table.name)};
  auto columns = new_table_columns(to, table.name);
  if (!columns || columns->empty()) {
    done.pages_lost = true;
    return done;
  }
  auto read = from.prepare(fmt::format("SELECT rowid, {} FROM {} WHERE rowid > ?1 ORDER BY rowid", joined_names(*columns, "{0}"),
                                       table.name));
  auto write = to.prepare(fmt::format("INSERT OR IGNORE INTO {} ({}) VALUES ({})", table.name, joined_names(*columns, "{0}"),
                                      joined_names(*columns, "?{1}")));
  if (!read || !write) {
    if (!read) log::warn(kRecoverTarget, "a table of the damaged database cannot be read",
                         {{"table", std::string(table.name)}, {"error", read.error().message()}});
    done.pages_lost = true;
    return done;
  }
  std::int64_t after = std::numeric_limits<std::int64_t>::min();
  std::int64_t skip = 1;
  while (true) {
    (void)read->reset();  // answers the failed step's error again
    if (!read->bind(1, after)) break;
    while (true) {
      auto row = read->step();
      if (!row) {
        done.pages_lost = true;
        break;
      }
      if (!*row) return done;
      auto rowid = read->int64(0);
      if (!rowid) {
        done.pages_lost = true;
        break;
      }
      after = *rowid;
      skip = 1;
      bool bound = true;
      for (int i = 0; i < static_cast<int>(columns->size()) && bound; ++i) bound = write->bind_column_of(i + 1, *read, i + 1).has_value();
      if (bound && write->run()) ++done.rows;
      (void)write->reset();
    }
    if (skip > kWidestSkip || after > std::numeric_limits<std::int64_t>::max() - skip) return done;
    after += skip;
    skip *= 2;
  }
  return done;
}

}  // namespace

std::expected<Recovery, std::string> recover_database(const std::filesystem::path& path,
                                                      std::shared_ptr<const platform::DataProtection> protection,
                                                      std::string_view stamp) {
  if (!present_on_disk(path)) return std::unexpected("there is no database at " + path.string());
  Recovery recovery;
  recovery.kept_as = free_aside_name(path, stamp);
  std::error_code ec;
  std::filesystem::rename(path, recovery.kept_as, ec);
  if (ec) return std::unexpected(fmt::format("cannot move {} aside to {}: {}", path.string(), recovery.kept_as.string(), ec.message()));
  // The journal files belong to the damaged file: they go with it, under its new name.
  for (std::string_view journal : {"-wal", "-shm"}) {
    if (!present_on_disk(suffixed_path(path, journal))) continue;
    std::filesystem::rename(suffixed_path(path, journal), suffixed_path(recovery.kept_as, journal), ec);
    if (ec) {
      log::warn(kRecoverTarget, "a journal of the damaged database was not moved with it",
                {{"file", suffixed_path(path, journal).string()}, {"error", ec.message()}});
    }
  }

  auto fresh = Store::open(path, std::move(protection));
  if (!fresh) return std::unexpected(fmt::format("the damaged database was kept as {}, but a new one cannot be made at {}: {}",
                                                 recovery.kept_as.string(), path.string(), fresh.error().message()));
  auto damaged = sqlite::Database::open_read_only(recovery.kept_as.string());
  if (!damaged) {
    log::warn(kRecoverTarget, "the damaged database cannot be opened; the new one starts empty",
              {{"file", recovery.kept_as.string()}, {"error", damaged.error().message()}});
    recovery.opened = false;
    return recovery;
  }
  // Reads pages the header counts beyond the file's end as missing instead of refusing the file
  // (a file cut short); the damaged file is open read-only, so nothing is written to it.
  if (auto lenient = damaged->exec("PRAGMA writable_schema=ON;"); !lenient) {
    log::warn(kRecoverTarget, "the damaged database is read strictly", {{"error", lenient.error().message()}});
  }
  auto locked = fresh->lock();
  auto tx = sqlite::Transaction::begin(locked.db());
  if (!tx) return std::unexpected("cannot write the new database: " + tx.error().message());
  for (const CopiedTable& table : kCopiedTables) recovery.tables.push_back(copy_readable_rows(*damaged, locked.db(), table));
  if (auto committed = tx->commit(); !committed) {
    return std::unexpected("cannot write the new database: " + committed.error().message());
  }
  return recovery;
}

std::string recovery_text(const Recovery& recovery) {
  std::string text = "The damaged database was kept as " + recovery.kept_as.string() + ". ";
  if (!recovery.opened) return text + "Nothing in it could be read; VANDU starts with a new, empty one.";
  std::vector<std::string> counts, lost;
  for (std::size_t i = 0; i < recovery.tables.size(); ++i) {
    const TableRecovery& t = recovery.tables[i];
    const CopiedTable* words = nullptr;
    for (const CopiedTable& c : kCopiedTables) {
      if (c.name == t.table) words = &c;
    }
    std::string_view noun = words ? (t.rows == 1 ? words->one : words->many) : std::string_view(t.table);
    counts.push_back(fmt::format("{} {}", t.rows, noun));
    if (t.pages_lost) lost.push_back(std::string(words ? words->many : std::string_view(t.table)));
  }
  text += "The new one holds what could be read: " + joined_names(counts, "{0}") + ".";
  if (!lost.empty()) text += " Some " + joined_names(lost, "{0}") + " were on pages that could not be read and are lost.";
  return text;
}

}  // namespace nuvex::core::store
