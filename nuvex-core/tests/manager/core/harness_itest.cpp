#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/child_process.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;

const fs::path kHarness = fs::path(VANDU_BINARY_DIR) / "tools" / "vandu-core-harness" / "vandu-core-harness";

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The harness adds an address, starts it by "-" and waits for its completion.
TEST(CoreHarness, AddStartAndWaitForCompletion) {
  if (!fs::exists(kHarness)) GTEST_SKIP() << "vandu-core-harness is not built: " << kHarness;
  auto root = fixtures::TempDir::create("harness-root");
  ASSERT_TRUE(root);
  auto file = fixtures::write_content_file(root->path() / "file.bin", 8 * 1024 * 1024, 5);
  ASSERT_TRUE(file);
  NUVEX_LAUNCH_OR_SKIP(nginx, nuvex::testing::launchers::Nginx::start({.root = root->path()}));
  auto work = fixtures::TempDir::create("harness-work");
  ASSERT_TRUE(work);
  const std::string script = "printf 'add " + nginx.url("/file.bin") +
                             "\\nstart_items -\\nwait_for completed 60\\nitem -\\nquit\\n' | XDG_STATE_HOME=" +
                             quoted((work->path() / "state").string()) + " " + quoted(kHarness.string()) +
                             " --data-dir " + quoted((work->path() / "data").string()) + " --download-dir " +
                             quoted((work->path() / "dl").string());
  auto ran = nuvex::testing::launchers::run_command({"/bin/sh", "-c", script}, std::chrono::seconds(90));
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(ran->exit_code, 0) << ran->err;
  EXPECT_NE(ran->out.find(R"({"reply":"add","ok":true)"), std::string::npos) << ran->out;
  EXPECT_NE(ran->out.find(R"({"reply":"wait_for","ok":true)"), std::string::npos) << ran->out;
  EXPECT_NE(ran->out.find(R"("status":"completed")"), std::string::npos) << ran->out;
  bool found = false;
  for (const auto& entry : fs::recursive_directory_iterator(work->path() / "dl")) {
    if (entry.path().filename() == "file.bin") found = fs::file_size(entry.path()) == file->size;
  }
  EXPECT_TRUE(found);
}

// A slow download through the harness: every progress event carries one JobProgress of the item
// with its keys in order, the bytes never go down, and the details after the end hold the speed
// samples and no live progress.
TEST(CoreHarness, ProgressEventsOfASlowDownload) {
  if (!fs::exists(kHarness)) GTEST_SKIP() << "vandu-core-harness is not built: " << kHarness;
  auto root = fixtures::TempDir::create("harness-root");
  ASSERT_TRUE(root);
  auto file = fixtures::write_content_file(root->path() / "file.bin", 768 * 1024, 7);
  ASSERT_TRUE(file);
  NUVEX_LAUNCH_OR_SKIP(nginx, nuvex::testing::launchers::Nginx::start({.root = root->path(), .limit_rate = 64 * 1024,
                                                                        .tls = false}));
  auto work = fixtures::TempDir::create("harness-work");
  ASSERT_TRUE(work);
  const std::string script = "printf 'add " + nginx.url("/slow/file.bin") +
                             "\\nstart_items -\\nwait_for completed 60\\nitem_details -\\nrestore_items -\\nquit\\n' | "
                             "XDG_STATE_HOME=" + quoted((work->path() / "state").string()) + " " +
                             quoted(kHarness.string()) + " --data-dir " + quoted((work->path() / "data").string()) +
                             " --download-dir " + quoted((work->path() / "dl").string());
  auto ran = nuvex::testing::launchers::run_command({"/bin/sh", "-c", script}, std::chrono::seconds(90));
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(ran->exit_code, 0) << ran->err;
  ASSERT_NE(ran->out.find(R"({"reply":"wait_for","ok":true)"), std::string::npos) << ran->out;

  const std::regex one_entry(
      R"re(^\{"type":"progress","payload":\[\{"id":"[^"]+","status":"(connecting|downloading|retrying|processing)",)re"
      R"re("downloaded":([0-9]+),"size":(null|[0-9]+),"speed":[0-9]+,"etaSecs":(null|[0-9]+),"connections":[0-9]+,)re"
      R"re("detail":(null|"[^"]*")\}\]\}$)re");
  std::istringstream lines(ran->out);
  std::vector<std::uint64_t> downloaded;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(R"({"type":"progress")", 0) != 0) continue;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, one_entry)) << line;
    downloaded.push_back(std::stoull(m[2]));
  }
  ASSERT_GE(downloaded.size(), 3U) << ran->out;
  for (std::size_t i = 1; i < downloaded.size(); ++i) EXPECT_LE(downloaded[i - 1], downloaded[i]) << i;
  EXPECT_GT(downloaded.back(), 0U);

  const auto details = ran->out.find(R"({"reply":"item_details","ok":true,"result":{"item":{)");
  ASSERT_NE(details, std::string::npos) << ran->out;
  const std::string reply = ran->out.substr(details, ran->out.find('\n', details) - details);
  EXPECT_NE(reply.find(R"("progress":null,"speedHistory":[)"), std::string::npos) << reply;
  EXPECT_EQ(reply.find(R"("speedHistory":[])"), std::string::npos) << reply;
  EXPECT_NE(ran->out.find(R"({"reply":"restore_items","ok":true,"result":null})"), std::string::npos);
}

}  // namespace
}  // namespace nuvex::core::manager::core
