/*
 * Checks the two things the shell needs for an account on disk: a device id that survives from run
 * to run, and a private folder whose place comes from the environment. The tests work in temporary
 * folders and with fake environments, so the user's own files and variables play no part.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "app/shell/account_folder.hpp"
#include "app/shell/device_id.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::shell {
namespace {

using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::write_text_file;

// Reads the bytes as they are, so a trailing line feed or an invalid byte shows up in the
// comparison.
std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The form of a freshly made id: 32 lower-case hexadecimal digits with a 4 at index 12, the place
// of the version digit in a UUID without hyphens. A kept id need not match: the first row's has a
// "c" there.
bool is_new_id(const std::string& id) {
  return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos && id[12] == '4';
}

TEST(DeviceId, ThirtyTwoCharactersAreKeptAndAnythingElseIsReplaced) {
  struct Case {
    const char* name;
    std::optional<std::string> file;  // none: no file
    bool kept;
  } cases[] = {
      {"32 characters and a line feed", "0123456789abcdef0123456789ABCDEF\n", true},
      {"32 characters in white space", "  00000000000000000000000000000000\t", true},
      {"a hyphenated UUID", "123e4567-e89b-42d3-a456-426614174000", false},
      {"empty", "", false},
      {"invalid UTF-8", std::string("0123456789abcdef0123456789abcde\xff", 32), false},
      {"missing", std::nullopt, false},
  };
  // The row with invalid UTF-8 is 31 characters and one bad byte, so it has the right length of 32
  // and must be refused for its content.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dir = TempDir::create("device-id");
    ASSERT_TRUE(dir.has_value());
    auto path = dir->path() / "device_id";
    if (c.file) {
      ASSERT_TRUE(write_text_file(path, *c.file).has_value());
    }
    std::string id = load_device_id(dir->path());
    if (c.kept) {
      EXPECT_EQ(read_all(path), *c.file) << "the file is left unchanged";
      EXPECT_EQ(id.size(), 32u);
      // The id is a part of the file's text, so the surrounding white space is cut from the result
      // while the file keeps it.
      EXPECT_NE(c.file->find(id), std::string::npos);
    } else {
      EXPECT_TRUE(is_new_id(id)) << id;
      EXPECT_EQ(read_all(path), id) << "the new id is written back, without a line break";
      EXPECT_EQ(load_device_id(dir->path()), id) << "and read back next time";
    }
  }
}

TEST(DeviceId, AnUnwritableFolderStillGivesAnIdForThisRun) {
  // The folder cannot be made there, so nothing is stored, yet the caller still gets a well-formed
  // id.
  EXPECT_TRUE(is_new_id(load_device_id("/proc/no-such-folder")));
}

TEST(AccountFolder, LiesUnderTheStateHomeAndNeverUnderTheTemporaryFolder) {
  platform::FakeEnvironment with_state({{"XDG_STATE_HOME", "/state"}, {"HOME", "/home/u"}});
  EXPECT_EQ(account_folder(with_state).value(), "/state/Vandu/relay");
  platform::FakeEnvironment without;
  without.set("HOME", "/home/u");
  EXPECT_EQ(account_folder(without).value(), "/home/u/.local/state/Vandu/relay");
  // A relative XDG_STATE_HOME is passed over as if it were not set, and the folder falls back to
  // the one under HOME.
  platform::FakeEnvironment relative({{"XDG_STATE_HOME", "state"}, {"HOME", "/home/u"}});
  EXPECT_EQ(account_folder(relative).value(), "/home/u/.local/state/Vandu/relay");
  platform::FakeEnvironment no_home;
  // With neither variable the result is an error; TMPDIR is set to show that it is not used
  // instead.
  no_home.set("TMPDIR", "/tmp");
  EXPECT_FALSE(account_folder(no_home).has_value());
}

TEST(AccountFolder, IsMadeWithItsParentsAndOwnerOnlyAccess) {
  auto dir = TempDir::create("account");
  ASSERT_TRUE(dir.has_value());
  platform::FakeEnvironment env;
  env.set("XDG_STATE_HOME", dir->path().string());
  auto folder = account_folder(env).value();
  ASSERT_TRUE(make_account_folder(folder).has_value());
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  // The mask leaves out the file type bits and keeps the permissions: 0700 is full access for the
  // owner and none for others.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // A plain file stands where a parent folder would have to be, so making the folder must fail and
  // say what failed.
  ASSERT_TRUE(write_text_file(dir->path() / "file", "x").has_value());
  auto blocked = make_account_folder(dir->path() / "file" / "relay");
  ASSERT_FALSE(blocked.has_value());
  EXPECT_NE(blocked.error().find("create account folder"), std::string::npos);
}

}  // namespace
}  // namespace nuvex::app::shell
