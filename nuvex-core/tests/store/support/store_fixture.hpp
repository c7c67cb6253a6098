#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-core/store/store.hpp"

namespace nuvex::core::store::test {

// Direct access to a database file, independent of the store's own code.
struct RawDb {
  explicit RawDb(const std::filesystem::path& p) { sqlite3_open(p.c_str(), &db); }
  ~RawDb() { sqlite3_close(db); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;
  void exec(const std::string& sql);
  std::vector<std::string> column(const std::string& sql);
  sqlite3* db = nullptr;
};

// A temporary folder with a key for the data protection and a database path.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  Result<Store> open();
  Store open_or_fail();
  std::vector<std::string> schema();

  std::filesystem::path dir, path;
  std::shared_ptr<const platform::DataProtection> protection;
};

// The same with the store opened for each test (and closed before the folder goes).
class OpenStoreTest : public StoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::optional<Store> store;
};

}  // namespace nuvex::core::store::test
