#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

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

// The editing commands: a patch with a key given twice is refused whole, a rename is replied with
// the item, and a move gives the two counts.
TEST(CoreHarness, UpdateItemAndMoveToFolder) {
  if (!fs::exists(kHarness)) GTEST_SKIP() << "vandu-core-harness is not built: " << kHarness;
  auto work = fixtures::TempDir::create("harness-edit");
  ASSERT_TRUE(work);
  const fs::path moved = work->path() / "moved";
  ASSERT_TRUE(fixtures::write_text_file(work->path() / "input",
                                        "add http://127.0.0.1:9/f.bin\n"
                                        "update_item - {\"fileName\":\"a.bin\",\"fileName\":\"b.bin\"}\n"
                                        "update_item - {\"fileName\":\"r:n.bin\"}\n"
                                        "move_to_folder " + moved.string() + " - nonesuch\n"
                                        "quit\n"));
  const std::string script = "XDG_STATE_HOME=" + quoted((work->path() / "state").string()) + " " +
                             quoted(kHarness.string()) + " --data-dir " + quoted((work->path() / "data").string()) +
                             " --download-dir " + quoted((work->path() / "dl").string()) + " < " +
                             quoted((work->path() / "input").string());
  auto ran = nuvex::testing::launchers::run_command({"/bin/sh", "-c", script}, std::chrono::seconds(60));
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(ran->exit_code, 0) << ran->err;
  EXPECT_NE(ran->out.find(R"({"reply":"update_item","ok":false,"error":"invalid patch: duplicate field `fileName`)"),
            std::string::npos)
      << ran->out;
  EXPECT_NE(ran->out.find(R"("fileName":"r_n.bin")"), std::string::npos) << ran->out;
  EXPECT_NE(ran->out.find(R"({"reply":"move_to_folder","ok":true,"result":[1,0]})"), std::string::npos) << ran->out;
}

}  // namespace
}  // namespace nuvex::core::manager::core
