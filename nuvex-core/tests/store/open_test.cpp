/*
 * Opens a store on new, stamped, half-prepared and unusable files, and checks both the result the
 * caller gets and what is left on disk. The fixture's open() runs the code under test, while a
 * RawDb on the same path prepares the file beforehand or reads it back independently. Inner scopes
 * and temporaries end one connection before the next step needs the file. The central rule is that
 * the version stamp in meta and the tables belong together: an open either finds a usable pair,
 * creates one, or fails and leaves the file's schema as it was.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/store/store.hpp"
#include "support/store_fixture.hpp"

namespace nuvex::core::store {
namespace {

using test::RawDb;

class StoreOpen : public test::StoreTest {};

TEST_F(StoreOpen, NewFileGetsTheSchemaInWalModeAndPrivateMode) {
  {
    auto store = open();
    ASSERT_TRUE(store.has_value()) << store.error().message();
  }
  RawDb raw(path);
  // WAL mode is recorded in the database file, so a separate connection reports it too.
  EXPECT_EQ(raw.column("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  EXPECT_EQ(raw.column("SELECT value FROM meta WHERE key='schema_version'"), std::vector<std::string>{"1"});
  auto names = raw.column("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
  EXPECT_EQ(names, (std::vector<std::string>{"categories", "downloads", "grabber_projects", "meta", "queues", "settings"}));
  // SQLite names the indexes it makes for keys with a sqlite_ prefix; the filter leaves those
  // created explicitly.
  EXPECT_EQ(raw.column("SELECT name FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite_%' ORDER BY name"),
            (std::vector<std::string>{"downloads_queue", "downloads_status"}));
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits; 0600 is read and write for the owner and nothing for
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(StoreOpen, SecondOpenChangesNothing) {
  // The returned store is a temporary that closes at the end of this statement, so the second open
  // starts from a closed file.
  ASSERT_TRUE(open().has_value());
  auto before = schema();
  ASSERT_TRUE(open().has_value());
  EXPECT_EQ(schema(), before);
}

struct VersionCase {
  const char* text;
  bool opens;
};
void PrintTo(const VersionCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class StoredVersion : public test::StoreTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(StoredVersion, DecidesWhetherTheSchemaIsThere) {
  ASSERT_TRUE(open().has_value());
  {
    RawDb raw(path);
    // The case text is pasted between single quotes, so a text in the table must not contain one.
    raw.exec(std::string("UPDATE meta SET value='") + GetParam().text + "' WHERE key='schema_version'");
  }
  auto before = schema();
  auto store = open();
  EXPECT_EQ(store.has_value(), GetParam().opens);
  if (!store) {
    // Counted as no version: the schema batch runs again and meets the existing tables.
    EXPECT_EQ(store.error().message(), "table settings already exists");
  }
  EXPECT_EQ(schema(), before);
  RawDb raw(path);
  // The stamp is never rewritten by an open that found a usable version or failed.
  EXPECT_EQ(raw.column("SELECT value FROM meta WHERE key='schema_version'"), std::vector<std::string>{GetParam().text});
}

// The accepted texts all parse to 1, with a plus sign or leading zeros allowed. Among the refused,
// 0 and -1 are not positive, "abc", "1.0", "" and " 1" are not plain integers, and the last has
// twenty digits, more than a signed 64-bit integer holds.
INSTANTIATE_TEST_SUITE_P(Texts, StoredVersion,
                         ::testing::Values(VersionCase{"+1", true}, VersionCase{"0001", true}, VersionCase{"1", true},
                                           VersionCase{"0", false}, VersionCase{"-1", false},
                                           VersionCase{"abc", false}, VersionCase{"1.0", false},
                                           VersionCase{"", false}, VersionCase{" 1", false},
                                           VersionCase{"12345678901234567890", false}));

TEST_F(StoreOpen, NewerVersionIsRefusedAndLeftAlone) {
  ASSERT_TRUE(open().has_value());
  {
    RawDb raw(path);
    // 7 is a well-formed version above the 1 that a new file gets, so it yields its own error type
    // instead of counting as no version.
    raw.exec("UPDATE meta SET value='7' WHERE key='schema_version'");
  }
  auto store = open();
  ASSERT_FALSE(store.has_value());
  EXPECT_TRUE(std::holds_alternative<StoreError::UnsupportedVersion>(store.error().payload));
  EXPECT_NE(store.error().message().find("newer"), std::string::npos);
  RawDb raw(path);
  EXPECT_EQ(raw.column("SELECT value FROM meta WHERE key='schema_version'"), std::vector<std::string>{"7"});
}

TEST_F(StoreOpen, MetaWithoutTablesGetsTheTables) {
  {
    RawDb raw(path);
    raw.exec("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);");
  }
  ASSERT_TRUE(open().has_value());
  RawDb raw(path);
  // Six is meta plus the five tables added around it; the existing empty meta is reused.
  EXPECT_EQ(raw.column("SELECT count(*) FROM sqlite_master WHERE type='table'"), std::vector<std::string>{"6"});
}

// The version row commits with the version-1 tables: when it cannot be written, the tables are
// rolled back with it, so no file is left with tables but no version (which no open could mend).
TEST_F(StoreOpen, FailedVersionWriteLeavesNoTablesBehind) {
  {
    RawDb raw(path);
    // RAISE(ABORT) undoes just the refused INSERT and leaves the transaction open, so the tables
    // vanish only if the open rolls back the whole transaction.
    raw.exec("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
             "CREATE TRIGGER refuse BEFORE INSERT ON meta BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
  }
  auto store = open();
  ASSERT_FALSE(store.has_value());
  EXPECT_EQ(store.error().message(), "refused by test");
  RawDb raw(path);
  EXPECT_EQ(raw.column("SELECT name FROM sqlite_master WHERE type IN ('table', 'index') AND name NOT LIKE 'sqlite_%'"),
            std::vector<std::string>{"meta"});
  EXPECT_TRUE(raw.column("SELECT key FROM meta").empty());

  raw.exec("DROP TRIGGER refuse;");
  // With the trigger gone the same file opens, which shows that the failed attempt left nothing in
  // the way.
  ASSERT_TRUE(open().has_value());
  EXPECT_EQ(raw.column("SELECT value FROM meta WHERE key='schema_version'"), std::vector<std::string>{"1"});
}

TEST_F(StoreOpen, NonTextVersionIsAColumnTypeError) {
  {
    RawDb raw(path);
    // X'31' holds the byte of the character 1, but as a blob, and a TEXT column does not convert
    // blobs.
    raw.exec("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL); INSERT INTO meta VALUES ('schema_version', X'31');");
  }
  auto store = open();
  ASSERT_FALSE(store.has_value());
  EXPECT_EQ(store.error().message(), "Invalid column type Blob at index: 0, name: value");
}

TEST_F(StoreOpen, BadPathsAreRefusedBeforeAnythingIsCreated) {
  // The byte 0xFF cannot occur in valid UTF-8.
  auto bad = Store::open(dir / "caf\xff.db", protection);
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(std::holds_alternative<StoreError::InvalidPath>(bad.error().payload));
  EXPECT_FALSE(std::filesystem::exists(dir / "caf\xff.db"));

  // The explicit length 7 keeps the text past the nul, which sits at offset 2, the position in the
  // message.
  auto nul = Store::open(std::filesystem::path(std::string("ab\0c.db", 7)), protection);
  ASSERT_FALSE(nul.has_value());
  EXPECT_EQ(nul.error().message(), "nul byte found in provided data at position: 2");

  auto missing = Store::open(dir / "no" / "such" / "nuvex.db", protection);
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(std::holds_alternative<StoreError::Sqlite>(missing.error().payload));
}

TEST_F(StoreOpen, CheckpointWhileAnotherConnectionReadsReturnsNormally) {
  auto store = open();
  ASSERT_TRUE(store.has_value());
  {
    auto locked = store->lock();
    ASSERT_TRUE(locked.db().exec("INSERT INTO settings VALUES ('k', 'v');"));
  }
  RawDb reader(path);
  // BEGIN alone takes no snapshot; the SELECT starts the read transaction that holds on to the
  // WAL.
  reader.exec("BEGIN; SELECT * FROM settings;");
  log::CapturedLog log;
  store->checkpoint();  // readers keep it from truncating; that is not a failure
  reader.exec("COMMIT;");
  store->checkpoint();
  EXPECT_FALSE(log.contains("database checkpoint failed"));
  // Both connections are still open here, so the WAL file exists and can be measured; the last one
  // to close would normally delete it.
  EXPECT_EQ(std::filesystem::file_size(dir / "nuvex.db-wal"), 0u);
}

}  // namespace
}  // namespace nuvex::core::store
