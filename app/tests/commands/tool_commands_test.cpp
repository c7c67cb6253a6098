#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/calls.hpp"
#include "support/core_app.hpp"
#include "testing/fake_tools/fake_tool.hpp"

// The video tool commands over a Core whose tools search an empty PATH and install from no host.
namespace nuvex::app::commands {
namespace {

namespace fs = std::filesystem;
using testing::call;
using testing::CoreApp;
using testing::error_of;
using testing::json_of;

// The whole reply is one expected text, so the order of the tools and of their keys is fixed as
// well.
TEST(ToolStatusCommand, NothingInstalledIsFourMissingToolsWithTheirNotes) {
  CoreApp c = CoreApp::make();
  EXPECT_EQ(json_of(call(c.app, "tool_status")),
            R"({"ytDlp":{"tool":"ytDlp","path":null,"version":null,"source":"missing","message":"not installed"},)"
            R"("ffmpeg":{"tool":"ffmpeg","path":null,"version":null,"source":"missing","message":"not installed"},)"
            R"("ffprobe":{"tool":"ffprobe","path":null,"version":null,"source":"missing","message":"not installed"},)"
            R"("deno":{"tool":"deno","path":null,"version":null,"source":"missing",)"
            R"("message":"not installed — needed by yt-dlp for full YouTube support"}})");
}

// Names, sizes and modification times of everything under the folder.
std::map<std::string, std::string> listing(const fs::path& folder) {
  std::map<std::string, std::string> seen;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // lstat describes a link itself, so a link whose target alone changes keeps its stamp, and a
    // dangling one can still be listed.
    struct stat info {};
    ::lstat(entry.path().c_str(), &info);
    // A stamp reads "size seconds.nanoseconds". The nanoseconds are not padded with zeros, which
    // does no harm as stamps are only compared for equality.
    seen[fs::relative(entry.path(), folder).string()] =
        std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
  }
  return seen;
}

TEST(EnsureToolsCommand, WithEveryToolPresentNothingOnDiskChanges) {
  CoreApp c = CoreApp::make();
  const fs::path tools = c.data() / "tools";
  fs::create_directories(tools);
  for (const char* tool : {"yt-dlp", "ffmpeg", "ffprobe", "deno"}) {
    ASSERT_TRUE(nuvex::testing::fake_tools::write_answering_tool(tools / tool, tool));
  }
  // Taken after the tools are written and before the command runs; any earlier, and the test's own
  // writes would count as changes.
  const auto before = listing(c.data());
  const std::string status = json_of(call(c.app, "ensure_tools"));
  EXPECT_NE(status.find(R"("ytDlp":{"tool":"ytDlp","path":")" + (tools / "yt-dlp").string() + R"(","version":"2025.11.12","source":"managed")"),
            std::string::npos)
      << status;
  // The store's own files may move on; the tools folder does not.
  auto tools_of = [](const std::map<std::string, std::string>& all) {
    std::map<std::string, std::string> only;
    // The prefix also keeps the entry "tools" itself, whose modification time moves when a file is
    // added to or removed from the folder, even a temporary one.
    for (const auto& [name, stamp] : all)
      if (name.starts_with("tools")) only[name] = stamp;
    return only;
  };
  // Equal maps mean the same names with the same stamps, so a tool replaced by an identical copy
  // would show by its time.
  EXPECT_EQ(tools_of(listing(c.data())), tools_of(before));
}

TEST(EnsureToolsCommand, AFailedSetUpAnswersItsJoinedText) {
  CoreApp c = CoreApp::make();
  const std::string error = error_of(call(c.app, "ensure_tools"));
  // The yt-dlp failure must come first, and the two searches below show that the set-up went on
  // past it. They do not fix the order of deno and ffmpeg.
  EXPECT_TRUE(error.starts_with("yt-dlp: HTTP error: ")) << error;
  EXPECT_NE(error.find("; deno: HTTP error: "), std::string::npos) << error;
  EXPECT_NE(error.find("; ffmpeg: HTTP error: "), std::string::npos) << error;
}

}  // namespace
}  // namespace nuvex::app::commands
