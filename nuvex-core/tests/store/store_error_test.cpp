/*
 * Checks how store errors are classified and worded, first on errors built by hand and then on
 * real database files. The table test ties each error to its kind, its name and whether a retry
 * may help. The disk tests provoke a failed open and a lock conflict, and expect the same
 * classification to come out of Store and sqlite::Database.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

#include "nuvex-core/store/sqlite/database.hpp"
#include "nuvex-core/store/store.hpp"
#include "support/store_fixture.hpp"

namespace nuvex::core::store {
namespace {

using engine::records::RetryClass;

struct KindRow {
  StoreError error;
  StoreErrorKind kind;
  const char* name;
  RetryClass retry;
};

TEST(StoreErrorKinds, EachKindHasAStableValueANameAndARetryClass) {
  // Order matters from the fifth row on: those rows must follow the numeric order of
  // StoreErrorKind, because the loop counts along with them. The SQLite rows show that one kind
  // can have either retry class: busy and locked may mend, a constraint or disk failure is
  // permanent.
  const KindRow rows[] = {
      {StoreError{StoreError::Sqlite{SQLITE_BUSY, SQLITE_BUSY, "database is locked", "", ""}}, StoreErrorKind::Sqlite, "sqlite",
       RetryClass::MayMend},
      {StoreError{StoreError::Sqlite{SQLITE_LOCKED, SQLITE_LOCKED_SHAREDCACHE, "locked", "", ""}}, StoreErrorKind::Sqlite,
       "sqlite", RetryClass::MayMend},
      {StoreError{StoreError::Sqlite{SQLITE_CONSTRAINT, SQLITE_CONSTRAINT_UNIQUE, "UNIQUE", "", ""}}, StoreErrorKind::Sqlite,
       "sqlite", RetryClass::Permanent},
      {StoreError{StoreError::Sqlite{SQLITE_IOERR, SQLITE_IOERR_WRITE, "disk I/O error", "write", "/d/nuvex.db"}},
       StoreErrorKind::Sqlite, "sqlite", RetryClass::Permanent},
      {StoreError{StoreError::InvalidPath{"/x"}}, StoreErrorKind::InvalidPath, "invalid path", RetryClass::Permanent},
      {StoreError{StoreError::NulInPath{2}}, StoreErrorKind::NulInPath, "nul in path", RetryClass::Permanent},
      {StoreError{StoreError::InvalidColumnType{0, "v", "Blob"}}, StoreErrorKind::InvalidColumnType,
       "invalid column type", RetryClass::Permanent},
      {StoreError{StoreError::IntegerOutOfRange{1, -1}}, StoreErrorKind::IntegerOutOfRange, "integer out of range",
       RetryClass::Permanent},
      {StoreError{StoreError::NotUtf8{0, "incomplete"}}, StoreErrorKind::NotUtf8, "not UTF-8", RetryClass::Permanent},
      {StoreError{StoreError::UnsupportedVersion{9, 1}}, StoreErrorKind::UnsupportedVersion, "unsupported version",
       RetryClass::Permanent},
      {StoreError{StoreError::InvalidValue{"no"}}, StoreErrorKind::InvalidValue, "invalid value", RetryClass::Permanent},
  };
  std::uint8_t expected_value = 0;
  for (const KindRow& row : rows) {
    EXPECT_EQ(row.error.kind(), row.kind) << row.error.message();
    EXPECT_EQ(store_error_kind_name(row.kind), row.name);
    EXPECT_EQ(row.error.retry_class(), row.retry) << row.error.message();
    // Several rows share the Sqlite kind, so they do not advance the counter. The first other row,
    // InvalidPath, must then be 1, NulInPath 2, and so on to InvalidValue at 7; inserting or
    // reordering kinds breaks this.
    if (row.kind != StoreErrorKind::Sqlite) {
      EXPECT_EQ(static_cast<std::uint8_t>(row.kind), ++expected_value);
    }
  }
}

TEST(StoreErrorKinds, ADiskFailureNamesTheOperationAndTheFile) {
  const StoreError e{StoreError::Sqlite{SQLITE_IOERR, SQLITE_IOERR_FSYNC, "disk I/O error", "fsync", "/d/nuvex.db"}};
  EXPECT_EQ(e.message(), "fsync /d/nuvex.db: disk I/O error");
  struct Op {
    int code;
    const char* operation;
  };
  // Extended I/O codes give the exact operation, and a short read counts as a read. A full disk is
  // reported as a failed write, the plain I/O code gets a general phrase, and codes that are no
  // disk failure give an empty text.
  const Op ops[] = {{SQLITE_IOERR_READ, "read"},   {SQLITE_IOERR_SHORT_READ, "read"}, {SQLITE_IOERR_WRITE, "write"},
                    {SQLITE_IOERR_FSYNC, "fsync"}, {SQLITE_IOERR_TRUNCATE, "truncate"}, {SQLITE_FULL, "write"},
                    {SQLITE_CANTOPEN, "open"},     {SQLITE_IOERR, "do I/O on"},        {SQLITE_BUSY, ""},
                    {SQLITE_CONSTRAINT_UNIQUE, ""}};
  for (const Op& op : ops) EXPECT_EQ(sqlite::disk_operation(op.code), op.operation) << op.code;
}

class StoreErrorOnDisk : public test::StoreTest {};

TEST_F(StoreErrorOnDisk, AFileThatCannotBeOpenedIsNamed) {
  // The parent folders do not exist either, and SQLite creates a database file but no folders, so
  // the open must fail.
  const auto missing = dir / "no" / "such" / "nuvex.db";
  auto store = Store::open(missing, protection);
  ASSERT_FALSE(store.has_value());
  EXPECT_EQ(store.error().message(), "open " + missing.string() + ": unable to open database file");
  EXPECT_EQ(store.error().retry_class(), RetryClass::Permanent);
}

TEST_F(StoreErrorOnDisk, AWriterHeldByAnotherConnectionIsBusyAndMayBeRetried) {
  // The returned store is a temporary that ends with this statement; it leaves the database file
  // for the two connections below to compete over.
  ASSERT_TRUE(open().has_value());
  auto first = sqlite::Database::open(path.string());
  auto second = sqlite::Database::open(path.string());
  ASSERT_TRUE(first && second);
  // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first statement, and
  // the second connection would not be refused.
  ASSERT_TRUE(first->exec("BEGIN IMMEDIATE;"));
  // No busy time-out on the second connection: it hears at once that the writer is taken.
  auto refused = second->exec("BEGIN IMMEDIATE;");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), StoreErrorKind::Sqlite);
  EXPECT_EQ(refused.error().retry_class(), RetryClass::MayMend) << refused.error().message();
  ASSERT_TRUE(first->exec("COMMIT;"));
  // The very statement that was refused now succeeds, which is what MayMend promises. Its own
  // COMMIT leaves no transaction open.
  EXPECT_TRUE(second->exec("BEGIN IMMEDIATE; COMMIT;"));
}

}  // namespace
}  // namespace nuvex::core::store
