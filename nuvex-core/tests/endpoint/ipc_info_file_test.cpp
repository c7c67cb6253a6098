/*
 * Writes and reads the endpoint's JSON record on a real file system, each test in a temporary
 * directory of its own. Records go out through write_ipc_info and come back through read_ipc_info,
 * while permissions and leftovers are checked directly on disk. Two tests plant something at
 * ipc.json.tmp, the name the writer uses before a record appears under its final name. The last
 * test rewrites the record while a second thread keeps reading it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/endpoint/ipc_info_file.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::endpoint {
namespace {

using nuvex::testing::fixtures::read_text_file;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::write_text_file;

const std::string kIpcToken = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// The mask keeps the permission bits and drops the file type. If stat fails, st stays zeroed and
// the result is 0, so a comparison with 0600 or 0700 fails as well.
unsigned mode_of(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TempDir temp() {
  auto dir = TempDir::create("ipc-info");
  EXPECT_TRUE(dir.has_value());
  return std::move(*dir);
}

TEST(WriteIpcInfo, PrettyLayoutExactlyAtMode0600) {
  TempDir dir = temp();
  const auto path = dir / "ipc.json";
  ASSERT_TRUE(write_ipc_info(path, {.port = 50123, .token = kIpcToken, .pid = 4242, .version = "1.0.9"}).has_value());
  EXPECT_EQ(read_text_file(path).value_or(""),
            "{\n  \"port\": 50123,\n  \"token\": \"" + kIpcToken + "\",\n  \"pid\": 4242,\n  \"version\": \"1.0.9\"\n}");
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_FALSE(std::filesystem::exists(dir / "ipc.json.tmp"));
  EXPECT_EQ(read_ipc_info(path), (ipc::IpcInfo{50123, kIpcToken, 4242, "1.0.9"}));
}

TEST(WriteIpcInfo, StaleTemporaryFileIsOverwrittenAndMadePrivate) {
  TempDir dir = temp();
  const auto stale = dir / "ipc.json.tmp";
  // Much longer than the new record: bytes left over from this content would make the result
  // unreadable as JSON.
  ASSERT_TRUE(write_text_file(stale, std::string(10000, 'x')).has_value());
  // A mode passed to open applies just to a file it creates, so the 0600 expected below shows that
  // the old 0644 was not carried over.
  ASSERT_EQ(::chmod(stale.c_str(), 0644), 0);
  ASSERT_TRUE(write_ipc_info(dir / "ipc.json", {.port = 1, .token = kIpcToken, .pid = 2, .version = "1.0.9"}).has_value());
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_EQ(mode_of(dir / "ipc.json"), 0600u);
  EXPECT_EQ(read_ipc_info(dir / "ipc.json")->port, 1);
}

TEST(WriteIpcInfo, MissingFoldersAreCreatedPrivate) {
  TempDir dir = temp();
  const auto path = dir / "a" / "b" / "ipc.json";
  ASSERT_TRUE(write_ipc_info(path, {.port = 1, .token = kIpcToken, .pid = 2, .version = "1.0.9"}).has_value());
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(mode_of(dir / "a"), 0700u);
  EXPECT_EQ(mode_of(dir / "a" / "b"), 0700u);
}

TEST(WriteIpcInfo, FailuresNameTheFileAndKeepTheOldRecord) {
  TempDir dir = temp();
  const auto path = dir / "ipc.json";
  ASSERT_TRUE(write_ipc_info(path, {.port = 1, .token = kIpcToken, .pid = 2, .version = "1.0.9"}).has_value());
  // A directory under the temporary name makes opening it for writing fail, even for a user whom
  // permission bits would not stop.
  std::filesystem::create_directory(dir / "ipc.json.tmp");
  auto failed = write_ipc_info(path, {.port = 9, .token = kIpcToken, .pid = 2, .version = "1.0.9"});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "cannot create " + (dir / "ipc.json.tmp").string() + ": Is a directory");
  EXPECT_EQ(read_ipc_info(path)->port, 1);

  // A plain file where a folder is needed. The check asks for its path in the message and leaves
  // the remaining wording open.
  ASSERT_TRUE(write_text_file(dir / "plain", "x").has_value());
  auto below_file = write_ipc_info(dir / "plain" / "ipc.json", {.port = 1, .token = kIpcToken, .pid = 2, .version = "1"});
  ASSERT_FALSE(below_file.has_value());
  EXPECT_NE(below_file.error().find((dir / "plain").string()), std::string::npos) << below_file.error();
}

TEST(ReadIpcInfo, MissingBrokenOrForeignFilesAreNone) {
  TempDir dir = temp();
  EXPECT_EQ(read_ipc_info(dir / "ipc.json"), std::nullopt);
  // The closing brace is missing here; the next text is valid JSON but lacks the version.
  ASSERT_TRUE(write_text_file(dir / "ipc.json", R"({"port":1,"token":"t")").has_value());
  EXPECT_EQ(read_ipc_info(dir / "ipc.json"), std::nullopt);
  ASSERT_TRUE(write_text_file(dir / "ipc.json", R"({"port":1,"token":"t","pid":2})").has_value());
  EXPECT_EQ(read_ipc_info(dir / "ipc.json"), std::nullopt);
  // Leading white space is legal JSON and the record is complete, so its length of over 5000 bytes
  // is what gets it refused.
  ASSERT_TRUE(write_text_file(dir / "ipc.json", std::string(5000, ' ') + R"({"port":1,"token":"t","pid":2,"version":"v"})").has_value());
  EXPECT_EQ(read_ipc_info(dir / "ipc.json"), std::nullopt);
}

TEST(WriteIpcInfo, AReaderNeverSeesAPartialRecordWhileItIsRewritten) {
  TempDir dir = temp();
  const auto path = dir / "ipc.json";
  ASSERT_TRUE(write_ipc_info(path, {.port = 1, .token = kIpcToken, .pid = 1, .version = "1.0.9"}).has_value());
  std::atomic<bool> writing{true};
  std::atomic<int> bad_reads{0};
  std::thread reader([&] {
    int reads = 0;
    // Both conditions must end before the loop does: the reader makes at least 10000 reads and
    // also keeps going until the last write is done.
    while (reads < 10000 || writing.load()) {
      auto text = read_text_file(path);
      if (!text || !json::read_text<ipc::IpcInfo>(*text)) bad_reads.fetch_add(1);
      ++reads;
    }
  });
  // The version ends in one to seven nines: round 2 gives 1.0.999, round 7 gives 1.0.9. The last
  // round is 101, the port expected at the end.
  for (std::uint16_t round = 2; round <= 101; ++round) {
    // Records of changing length, so a torn write could not pass as a whole one.
    const std::string version = "1.0." + std::string(round % 7 + 1, '9');
    ASSERT_TRUE(write_ipc_info(path, {.port = round, .token = kIpcToken, .pid = round, .version = version}).has_value());
  }
  writing.store(false);
  reader.join();
  EXPECT_EQ(bad_reads.load(), 0);
  EXPECT_EQ(read_ipc_info(path)->port, 101);
}

}  // namespace
}  // namespace nuvex::core::endpoint
