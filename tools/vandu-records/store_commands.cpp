// The store's database file: `store info DB` prints its schema version and each table's rows.
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/json/value.hpp"
#include "tools/vandu-records/family.hpp"

namespace nuvex::tools::records {
namespace {

int store_info(Args args) {
  if (args.size() != 2 || args[0] != "info") {
    std::fputs("usage: vandu-records store info DB\n", stderr);
    return 2;
  }
  sqlite3* db = nullptr;
  std::string path(args[1]);
  // Read only: looking at a file must never create or migrate it.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), sqlite3_errmsg(db));
    sqlite3_close(db);
    return 1;
  }
  json::Object out;
  json::Object tables;
  sqlite3_stmt* st = nullptr;
  // SQLite reads the file only here: a file that is not a database fails with SQLite's own text.
  const auto refuse = [&] {
    std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), sqlite3_errmsg(db));
    sqlite3_close(db);
    return 1;
  };
  std::vector<std::string> names;
  if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &st, nullptr) !=
      SQLITE_OK) {
    return refuse();
  }
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(st)) == SQLITE_ROW) {
    names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  }
  sqlite3_finalize(st);
  if (step != SQLITE_DONE) return refuse();
  bool ok = sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key='schema_version'", -1, &st, nullptr) == SQLITE_OK;
  if (ok && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) == SQLITE_TEXT) {
    out["version"] = json::Value(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
  } else {
    out["version"] = json::Value();
  }
  sqlite3_finalize(st);
  for (const auto& name : names) {
    // Table names come from the file itself; quote them as identifiers.
    std::string quoted = "\"";
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += "\"";
    if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + quoted).c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      tables[name] = json::Value(static_cast<std::uint64_t>(sqlite3_column_int64(st, 0)));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  out["tables"] = json::Value(std::move(tables));
  std::puts(json::to_pretty_text(json::Value(std::move(out))).c_str());
  return 0;
}

constexpr Command kStoreCommands[] = {
    {"store", "store info DB", "schema version and row counts of a database file", store_info},
};

}  // namespace

const Family& family_store() {
  static const Family f{"store", kStoreCommands, {}};
  return f;
}

}  // namespace nuvex::tools::records
