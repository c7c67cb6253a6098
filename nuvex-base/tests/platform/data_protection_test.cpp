/*
 * Checks that values sealed with a key file can be read back, and only with the same key. Each
 * test opens KeyFileProtection on a folder below a temporary root; the key lives there as
 * protect.key, so opening the same folder again gives the same key and another folder gives a
 * different one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "nuvex-base/platform/data_protection.hpp"

namespace nuvex::platform {
namespace {

class Protection : public ::testing::Test {
 protected:
  // Only clears the root and does not create it, so open must make the missing parent folders
  // itself.
  void SetUp() override {
    root = std::filesystem::temp_directory_path() / ("vandu-protect-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::filesystem::path root;
};

TEST_F(Protection, RoundTripsWithoutTheClearTextInTheProtectedForm) {
  auto p = KeyFileProtection::open(root / "Vandu");
  ASSERT_TRUE(p.has_value()) << p.error();
  for (std::string plain : {std::string("hunter2"), std::string(""), std::string("p\xC3\xA9 \"quoted\"\n")}) {
    auto sealed = p->protect(plain);
    ASSERT_TRUE(sealed.has_value());
    EXPECT_TRUE(DataProtection::is_protected(*sealed));
    // An empty string is found at position 0 of any text, so the search would fail for it without
    // saying anything about the sealing.
    if (!plain.empty()) {
      EXPECT_EQ(sealed->find(plain), std::string::npos);
    }
    EXPECT_EQ(p->unprotect(*sealed), plain);
  }
  // Two protections of one value differ (fresh nonce).
  EXPECT_NE(*p->protect("same"), *p->protect("same"));
}

// Text without the prefix comes back unchanged, so values stored before protection was used stay
// readable. With the prefix, a value sealed under another key, bad base64 or a missing payload
// reads as empty instead of raising an error.
TEST_F(Protection, PlainValuesReadAsThemselvesAndForeignOnesAsEmpty) {
  auto mine = KeyFileProtection::open(root / "a");
  auto other = KeyFileProtection::open(root / "b");
  ASSERT_TRUE(mine && other);
  EXPECT_EQ(mine->unprotect("written before protection"), "written before protection");
  EXPECT_EQ(mine->unprotect(*other->protect("secret")), "");
  EXPECT_EQ(mine->unprotect("vandu-protected:1:not base64!"), "");
  EXPECT_EQ(mine->unprotect("vandu-protected:1:"), "");
}

TEST_F(Protection, KeyIsCreatedOnceWithPrivateModes) {
  auto first = KeyFileProtection::open(root / "Vandu");
  ASSERT_TRUE(first.has_value());
  auto sealed = *first->protect("x");
  auto again = KeyFileProtection::open(root / "Vandu");
  ASSERT_TRUE(again.has_value());
  // Succeeds only if the second open loaded the key that the first one wrote; a fresh key could
  // not read the value.
  EXPECT_EQ(again->unprotect(sealed), "x");

  struct stat st{};
  ASSERT_EQ(::stat((root / "Vandu").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((root / "Vandu" / "protect.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
}

// A key file of the wrong length is reported, not replaced: a new key would make values sealed
// under the old one unreadable.
TEST_F(Protection, ShortKeyFileIsAnError) {
  std::filesystem::create_directories(root / "Vandu");
  std::ofstream(root / "Vandu" / "protect.key") << "short";
  auto p = KeyFileProtection::open(root / "Vandu");
  ASSERT_FALSE(p.has_value());
  EXPECT_NE(p.error().find("not 32 bytes"), std::string::npos);
}

}  // namespace
}  // namespace nuvex::platform
