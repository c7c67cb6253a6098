/*
 * Gives each store test its own temporary folder, key file and database path, and opens the store
 * on request or during set-up. RawDb reads and changes the same file through plain SQLite, so a
 * test can check the store's work from outside.
 */
#include "support/store_fixture.hpp"

namespace nuvex::core::store::test {

void RawDb::exec(const std::string& sql) {
  char* err = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << " in " << sql;
}

std::vector<std::string> RawDb::column(const std::string& sql) {
  std::vector<std::string> out;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    // SQLite's text lives only until the next step, so it is copied into the vector at once.
    auto* t = sqlite3_column_text(st, 0);
    out.emplace_back(t ? reinterpret_cast<const char*>(t) : "<null>");
  }
  sqlite3_finalize(st);
  return out;
}

void StoreTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  // Parameterised tests have "/" in their names, which would otherwise turn into nested folders.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  dir = std::filesystem::temp_directory_path() / ("vandu-store-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  path = dir / "nuvex.db";
  auto key = platform::KeyFileProtection::open(dir / "key");
  ASSERT_TRUE(key.has_value()) << key.error();
  protection = std::make_shared<platform::KeyFileProtection>(std::move(*key));
}

void StoreTest::TearDown() { std::filesystem::remove_all(dir); }

void OpenStoreTest::SetUp() {
  StoreTest::SetUp();
  store.emplace(open_or_fail());
}

void OpenStoreTest::TearDown() {
  store.reset();
  StoreTest::TearDown();
}

Result<Store> StoreTest::open() { return Store::open(path, protection); }

Store StoreTest::open_or_fail() {
  auto s = open();
  if (!s) {
    ADD_FAILURE() << s.error().message();
    // A Store must be returned and there is none, so the run ends here.
    std::abort();
  }
  return std::move(*s);
}

std::vector<std::string> StoreTest::schema() {
  RawDb raw(path);
  return raw.column("SELECT type || ' ' || name || ' ' || sql FROM sqlite_master ORDER BY name");
}

}  // namespace nuvex::core::store::test
