#include <gtest/gtest.h>

#include "app/account/key_store.hpp"
#include "app/account/sealed_file.hpp"
#include "nuvex-base/platform/atomic_file.hpp"
#include "support/account_home.hpp"

namespace nuvex::app::account {
namespace {

using testing::AccountHome;

std::vector<std::string> key_files(const AccountHome& home) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(home.folder() / "keys", ec)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(KeyStore, AValueIsOneSealedFileNamedByItsKeyDigest) {
  AccountHome home;
  auto account = home.account();
  store_value(*account, "relay-enabled", "1");
  const auto names = key_files(home);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].size(), 36u);
  EXPECT_EQ(names[0].substr(0, 32).find_first_not_of("0123456789abcdef"), std::string::npos) << names[0];
  EXPECT_TRUE(names[0].ends_with(".bin"));
  EXPECT_EQ(key_file_path(home.folder(), "relay-enabled").filename(), names[0]);
  EXPECT_TRUE(platform::DataProtection::is_protected(testing::read_file(home.folder() / "keys" / names[0])));
  EXPECT_EQ(load_value(*account, "relay-enabled"), "1");

  store_value(*account, "relay-enabled", std::nullopt);
  EXPECT_TRUE(key_files(home).empty());
  EXPECT_EQ(load_value(*account, "relay-enabled"), std::nullopt);
}

TEST(KeyStore, KeysDifferingInCaseAreTwoFiles) {
  AccountHome home;
  auto account = home.account();
  store_value(*account, "relay-phones", "a");
  store_value(*account, "Relay-Phones", "b");
  EXPECT_EQ(key_files(home).size(), 2u);
  EXPECT_EQ(load_value(*account, "relay-phones"), "a");
  EXPECT_EQ(load_value(*account, "Relay-Phones"), "b");
}

TEST(KeyStore, APlainOrForeignFileReadsAsNone) {
  AccountHome home;
  auto account = home.account();
  store_value(*account, "k", "v");
  const auto path = key_file_path(home.folder(), "k");
  AccountHome other("other-key");
  ASSERT_TRUE(write_sealed_file(*other.protection, path, "v").has_value());
  EXPECT_EQ(load_value(*account, "k"), std::nullopt);
  ASSERT_TRUE(platform::write_file_atomic(path, std::string_view("v"), 0600).has_value());
  EXPECT_EQ(load_value(*account, "k"), std::nullopt);
}

}  // namespace
}  // namespace nuvex::app::account
