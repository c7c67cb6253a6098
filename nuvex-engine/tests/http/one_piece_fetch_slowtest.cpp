/*
 * Runs the vandu-fetch binary as a child process against a local nginx and compares what lands on
 * disk with the source file. One test goes through the conflict policies in a single output
 * folder, so its steps are ordered: each run starts from the files the earlier ones left. Results
 * are judged by exit code, SHA-256, modification time and which file names exist.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/child_process.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::engine::http {
namespace {

namespace fs = std::filesystem;
using testing::launchers::CommandResult;

const fs::path kTool = fs::path(VANDU_BINARY_DIR) / "tools/vandu-fetch/vandu-fetch";

// Whole seconds, the precision HTTP dates have. The check is EXPECT because ASSERT cannot be used
// in a function that returns a value; if stat fails, the zeroed struct yields 0.
std::time_t mtime_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mtime;
}

// `more` goes in before the URL, which stays the last argument. A run that cannot be started or
// exceeds five minutes is recorded as a failure here, and the caller gets a default result instead
// of a crash.
CommandResult fetch(const std::string& url, const fs::path& dir, const std::string& conflict,
                    std::vector<std::string> more = {}) {
  std::vector<std::string> argv = {kTool.string(), "-q", "--one-piece", "--proxy", "none", "-d", dir.string(), "--conflict", conflict};
  argv.insert(argv.end(), more.begin(), more.end());
  argv.push_back(url);
  auto ran = testing::launchers::run_command(argv, std::chrono::minutes(5));
  EXPECT_TRUE(ran.has_value()) << ran.error();
  return ran.value_or(CommandResult{});
}

// vandu-fetch --one-piece as a user runs it: 200 MiB from nginx, byte-identical, under each conflict policy,
// stamped with the server's Last-Modified.
TEST(VanduFetch, DownloadsWholeFilesUnderEachConflictPolicy) {
  if (!fs::exists(kTool)) GTEST_SKIP() << "vandu-fetch is not built: " << kTool;
  auto www = testing::fixtures::TempDir::create("fetch-www");
  auto out = testing::fixtures::TempDir::create("fetch-out");
  ASSERT_TRUE(www.has_value() && out.has_value());
  auto file = testing::fixtures::write_content_file(*www / "big.bin", 200 * 1024 * 1024, 3);
  ASSERT_TRUE(file.has_value()) << file.error();
  // A time stamp in the past, so a stamp the tool did not apply shows.
  const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(file->path, stamp);
  // Read back through stat rather than converted from `stamp`, so both sides of the later
  // comparison lose their fractions of a second in the same way.
  const std::time_t want_mtime = mtime_of(file->path);
  NUVEX_LAUNCH_OR_SKIP(nginx, testing::launchers::Nginx::start({.root = www->path()}));
  const std::string url = nginx.url("/big.bin");

  // The output folder is still empty, so even under `rename` the file keeps its plain name.
  auto first = fetch(url, out->path(), "rename");
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(testing::fixtures::sha256_file_hex(*out / "big.bin").value_or(""), file->sha256);
  EXPECT_EQ(mtime_of(*out / "big.bin"), want_mtime);

  // Now big.bin is taken, so the same command must write "big (1).bin" beside it.
  auto second = fetch(url, out->path(), "rename");
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(testing::fixtures::sha256_file_hex(*out / "big (1).bin").value_or(""), file->sha256);

  { std::ofstream(*out / "big.bin", std::ios::trunc) << "old"; }
  // The stub "old" makes sure the matching hash comes from this run and not from the first
  // download. "big (2).bin" is the name `rename` would have picked next, so its absence shows the
  // policy was followed.
  auto replaced = fetch(url, out->path(), "overwrite");
  ASSERT_EQ(replaced.exit_code, 0) << replaced.err;
  EXPECT_EQ(testing::fixtures::sha256_file_hex(*out / "big.bin").value_or(""), file->sha256);
  EXPECT_FALSE(fs::exists(*out / "big (2).bin"));

  { std::ofstream(*out / "big.bin", std::ios::trunc) << "mine"; }
  // Under `fail` the existing file must survive untouched, hence the hash of "mine", and the error
  // text must name the file in the way.
  auto refused = fetch(url, out->path(), "fail");
  EXPECT_NE(refused.exit_code, 0);
  EXPECT_NE(refused.err.find("big.bin"), std::string::npos) << refused.err;
  EXPECT_EQ(testing::fixtures::sha256_file_hex(*out / "big.bin").value_or(""), testing::fixtures::sha256_hex("mine"));

  // A well-formed digest that does not match: the run fails and nothing may appear under the final
  // name. The next run relies on that, as it uses the same name with the right digest and must
  // find it free.
  auto wrong_sum = fetch(url, out->path(), "rename", {"-n", "checked.bin", "--checksum", "sha256:" + std::string(64, '0')});
  EXPECT_NE(wrong_sum.exit_code, 0);
  EXPECT_FALSE(fs::exists(*out / "checked.bin"));
  auto right_sum = fetch(url, out->path(), "rename", {"-n", "checked.bin", "--checksum", "sha256:" + file->sha256});
  EXPECT_EQ(right_sum.exit_code, 0) << right_sum.err;
  EXPECT_TRUE(fs::exists(*out / "checked.bin"));
}

}  // namespace
}  // namespace nuvex::engine::http
