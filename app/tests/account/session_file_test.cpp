#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "app/account/key_store.hpp"
#include "app/account/sealed_file.hpp"
#include "nuvex-base/json/records.hpp"
#include "support/account_home.hpp"
#include "testing/fixtures/small_tmpfs.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::account {
namespace {

using testing::AccountHome;
using testing::read_file;

void put_sealed(const AccountHome& home, const std::string& plain) {
  ASSERT_TRUE(write_sealed_file(*home.protection, home.session_file(), plain).has_value());
}

TEST(Sess, IsWrittenCompactInItsKeyOrderWithNulls) {
  Sess s{"a", "r", 12, "u", std::nullopt, "Ann", std::nullopt};
  EXPECT_EQ(json::write_text(s).value(),
            R"({"access":"a","refresh":"r","expires_at":12,"user_id":"u","email":null,"name":"Ann","avatar":null})");
}

TEST(Sess, IsReadInAnyOrderWithOtherKeysIgnoredAndTheFirstFourRequired) {
  auto read = json::read_text<Sess>(R"({"user_id":"u","x":[1],"expires_at":5,"refresh":"r","access":"a"})");
  ASSERT_TRUE(read.has_value()) << read.error().message();
  EXPECT_EQ(*read, (Sess{"a", "r", 5, "u", std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_FALSE(json::read_text<Sess>(R"({"access":"a","expires_at":5,"user_id":"u","email":"e"})").has_value());
}

TEST(SessionFile, IsSealedOwnerOnlyAndReadBackAtTheNextStart) {
  AccountHome home;
  const Sess s = testing::session_expiring(*home.clock, 3600, "secret-access-token", "secret-refresh-token");
  home.account()->set_session(s);
  const std::string text = read_file(home.session_file());
  EXPECT_TRUE(platform::DataProtection::is_protected(text));
  EXPECT_EQ(text.find("secret-"), std::string::npos) << "no token in clear on disk";
  struct stat st {};
  ASSERT_EQ(::stat(home.session_file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto next = home.account();
  next->load_session();
  EXPECT_EQ(next->session(), s);

  next->set_session(std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(home.session_file()));
  EXPECT_EQ(next->session(), std::nullopt);
}

TEST(SessionFile, WhatCannotBeLoadedStartsSignedOutAndStaysInPlace) {
  struct Case {
    const char* name;
    std::optional<std::string> sealed;  // sealed under this home's key
    std::optional<std::string> plain;   // written as it is
    bool foreign = false;               // sealed under another state home's key
    bool loads = false;
  } cases[] = {
      {"plain JSON", std::nullopt, R"({"access":"a","refresh":"r","expires_at":1,"user_id":"u"})"},
      {"sealed under another key", std::nullopt, std::nullopt, true},
      {"without refresh", R"({"access":"a","expires_at":1,"user_id":"u","email":null})", std::nullopt},
      {"not JSON", "access=a", std::nullopt},
      {"a null email", R"({"access":"a","refresh":"r","expires_at":1,"user_id":"u","email":null})", std::nullopt,
       false, true},
      {"no email", R"({"access":"a","refresh":"r","expires_at":1,"user_id":"u"})", std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AccountHome home;
    if (c.sealed) put_sealed(home, *c.sealed);
    if (c.plain) {
      std::ofstream(home.session_file()) << *c.plain;
    }
    if (c.foreign) {
      AccountHome other("other-key");
      ASSERT_TRUE(write_sealed_file(*other.protection, home.session_file(),
                                    R"({"access":"a","refresh":"r","expires_at":1,"user_id":"u"})")
                      .has_value());
    }
    const std::string before = read_file(home.session_file());
    auto account = home.account();
    account->load_session();
    if (c.loads) {
      ASSERT_TRUE(account->session().has_value());
      EXPECT_EQ(account->session()->email, std::nullopt);
    } else {
      EXPECT_EQ(account->session(), std::nullopt);
      EXPECT_EQ(read_file(home.session_file()), before) << "the file stays until replaced";
    }
  }
}

// Sealing that always fails, as a broken key would.
class RefusingSeal final : public platform::DataProtection {
 public:
  std::expected<std::string, std::string> protect(std::string_view) const override {
    return std::unexpected(std::string("no key"));
  }
  std::string unprotect(std::string_view text) const override { return std::string(text); }
};

TEST(SessionFile, AFailedSealWritesNothing) {
  AccountHome home;
  AccountState account(home.folder(), std::string(32, '0'), AccountHome::unreachable_service(),
                       account_http_client(AccountHome::unreachable_service()).value(),
                       std::make_shared<RefusingSeal>());
  const Sess s = testing::session_expiring(100, 3600);
  account.set_session(s);
  EXPECT_TRUE(std::filesystem::is_empty(home.folder())) << "no file, no temporary sibling, nothing in clear";
  EXPECT_EQ(account.session(), s) << "the session is held all the same";
}

TEST(SessionFile, WithoutAnAccountFolderNothingLandsInTheWorkingFolder) {
  AccountHome home;
  const auto kept = std::filesystem::current_path();
  std::filesystem::current_path(home.dir.path());
  AccountState account({}, std::string(32, '0'), AccountHome::unreachable_service(),
                       account_http_client(AccountHome::unreachable_service()).value(), home.protection);
  const Sess s = testing::session_expiring(100, 3600);
  account.set_session(s);
  store_value(account, "relay-enabled", "1");
  EXPECT_EQ(load_value(account, "relay-enabled"), std::nullopt);
  account.load_session();
  std::filesystem::current_path(kept);
  EXPECT_FALSE(std::filesystem::exists(home.dir.path() / "session.bin"));
  EXPECT_FALSE(std::filesystem::exists(home.dir.path() / "keys"));
  EXPECT_EQ(account.session(), std::nullopt) << "nothing to load";
}

TEST(SessionFile, AFullDiskKeepsTheOldSessionWhole) {
  auto disk = nuvex::testing::fixtures::SmallTmpfs::mount("64k");
  if (!disk) GTEST_SKIP() << disk.error();
  auto protection = std::make_shared<platform::KeyFileProtection>(
      platform::KeyFileProtection::open(disk->path() / "key").value());
  const std::filesystem::path folder = disk->path() / "relay";
  std::filesystem::create_directories(folder);
  AccountHome home;
  auto make = [&] {
    return std::make_shared<AccountState>(folder, std::string(32, '0'), AccountHome::unreachable_service(),
                                          account_http_client(AccountHome::unreachable_service()).value(), protection);
  };
  const Sess old = testing::session_expiring(100, 3600);
  make()->set_session(old);
  const std::string old_file = read_file(folder / "session.bin");
  {
    std::ofstream filler(disk->path() / "filler", std::ios::binary);
    const std::string block(1024, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  Sess large = old;
  large.name = std::string(48 * 1024, 'n');
  make()->set_session(large);
  EXPECT_EQ(read_file(folder / "session.bin"), old_file) << "a failed write leaves the old file, not a truncated one";
  auto next = make();
  next->load_session();
  EXPECT_EQ(next->session(), old);
}

}  // namespace
}  // namespace nuvex::app::account
