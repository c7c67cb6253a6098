#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-core/store/store_error.hpp"

// Recovery of a damaged database file: the file is set aside, never deleted, and a new store
// takes every row SQLite can still read from it.
namespace nuvex::core::store {

// One table's rows taken over from the damaged file.
struct TableRecovery {
  std::string table;
  std::int64_t rows = 0;
  // A read of the table stopped on a page SQLite could not read; rows stored there are lost.
  bool pages_lost = false;
};

struct Recovery {
  std::filesystem::path kept_as;  // where the damaged file now is
  // Whether SQLite could open the damaged file at all; when not, the new store starts empty.
  bool opened = true;
  std::vector<TableRecovery> tables;  // in the order they were copied
};

// Moves the database file at `path` (with its -wal and -shm files) aside to
// "<name>.damaged-<stamp>" (a free name: "-2", "-3" … follow when it is taken), creates a new
// store at `path` and copies into it, table by table in rowid order, every row that can be read;
// a read that meets an unreadable page goes on past it. Fails, changing nothing, when there is
// no file at `path` or it cannot be moved; fails after the move only when the new store cannot be
// made (the damaged file then stays where it was moved to).
std::expected<Recovery, std::string> recover_database(const std::filesystem::path& path,
                                                      std::shared_ptr<const platform::DataProtection> protection,
                                                      std::string_view stamp);

// "The damaged database was kept as PATH; the new one holds 1 settings row, 7 categories, …"
std::string recovery_text(const Recovery& recovery);

}  // namespace nuvex::core::store
