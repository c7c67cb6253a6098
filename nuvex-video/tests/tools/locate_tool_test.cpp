/*
 * Builds small folder trees with programs that answer like the real tools and checks where
 * locate_tool finds each one. The search goes from the custom setting to the managed tools folder
 * and then to PATH, and each row checks the path found, its source and the note. PATH comes from a
 * FakeEnvironment, so tools installed on the machine do not affect the result. Further tests cover
 * odd PATH entries and the JSON form of the tools' status.
 */
#include "nuvex-video/tools/locate_tool.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "nuvex-base/json/text_writer.hpp"
#include "testing/fake_tools/fake_tool.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::video::tools {
namespace {

namespace fs = std::filesystem;
using testing::fake_tools::write_answering_tool;
using testing::fixtures::TempDir;
using testing::fixtures::write_text_file;

// "{r}" in a case's texts stands for the case's own folder.
std::string rooted(std::string text, const fs::path& root) {
  // Starts again from the front after each replacement, so the folder's own path must not contain
  // "{r}" or the loop would not end.
  for (std::size_t at; (at = text.find("{r}")) != std::string::npos;) text.replace(at, 3, root.native());
  return text;
}

struct LocateCase {
  const char* name;
  // What is in the folder: "x/y" an answering program, "plain:x/y" a file no one may execute,
  // "dir:x/y" a folder, "record:<dir>" a yt-dlp install record naming <dir>/yt-dlp.
  std::vector<std::string> files;
  ToolKind kind;
  const char* ytdlp_path;   // custom settings, "" for none
  const char* ffmpeg_path;
  // Unset and empty are different states: with none, the test never sets PATH in the environment
  // at all.
  std::optional<std::string> path_variable;  // none: PATH unset
  // The location: its path ("" for none), its source and its note ("" for none).
  const char* path;
  ToolSource source;
  const char* note;
};
void PrintTo(const LocateCase& c, std::ostream* os) { *os << c.name; }

// Chooses by prefix, and the numbers given to substr are the prefix lengths. For example
// "dir:bin/ffmpeg" loses 4 characters and becomes the folder bin/ffmpeg.
void lay_out(const fs::path& root, const std::vector<std::string>& files) {
  for (const std::string& entry : files) {
    if (entry.starts_with("dir:")) {
      fs::create_directories(root / entry.substr(4));
    } else if (entry.starts_with("record:")) {
      // The folder name goes into the JSON without escaping, so rows must use names free of quotes
      // and backslashes.
      const std::string text = R"({"dir":")" + entry.substr(7) + R"(","exe":"yt-dlp","sha256":"00","tag":"t"})";
      // Does not create the tools folder; the test body has to do that before calling lay_out.
      ASSERT_TRUE(write_text_file(root / "tools/yt-dlp.json", text));
    } else if (entry.starts_with("plain:")) {
      fs::create_directories((root / entry.substr(6)).parent_path());
      ASSERT_TRUE(write_text_file(root / entry.substr(6), "#!/bin/sh\n"));
    } else {
      const fs::path program = root / entry;
      fs::create_directories(program.parent_path());
      // Only yt-dlp gets its own kind of answer; a program named ffprobe is written with the
      // ffmpeg answer.
      ASSERT_TRUE(write_answering_tool(program, program.filename().native() == "yt-dlp" ? "yt-dlp" : "ffmpeg"));
    }
  }
}

class LocateTool : public ::testing::TestWithParam<LocateCase> {};

TEST_P(LocateTool, FindsCustomThenManagedThenPath) {
  const LocateCase& c = GetParam();
  auto dir = TempDir::create("locate");
  ASSERT_TRUE(dir);
  const fs::path root = dir->path();
  // Made for every row, so even an empty layout is searched with an existing tools folder.
  fs::create_directories(root / "tools");
  lay_out(root, c.files);
  VideoConfig config;
  // Tests the first character, so "" leaves the setting as VideoConfig has it instead of storing
  // an empty path.
  if (*c.ytdlp_path) config.ytdlp_path = rooted(c.ytdlp_path, root);
  if (*c.ffmpeg_path) config.ffmpeg_path = rooted(c.ffmpeg_path, root);
  platform::FakeEnvironment env;
  if (c.path_variable) env.set("PATH", rooted(*c.path_variable, root));

  const ToolLocation found = locate_tool(root / "tools", config, c.kind, env);
  // Starts with no path and no note, and the lines below fill them in only where the row names
  // one, so "" demands that the result has none.
  ToolLocation expected{std::nullopt, c.source, std::nullopt};
  if (*c.path) expected.path = rooted(c.path, root);
  if (*c.note) expected.note = rooted(c.note, root);
  EXPECT_EQ(found.path, expected.path);
  EXPECT_EQ(found.source, expected.source);
  EXPECT_EQ(found.note, expected.note);
}

// The ffmpeg setting also decides ffprobe: a folder is searched for it, and a file such as
// custom/ffmpeg leads to custom/ffprobe beside it. A custom path that is not found leaves a note
// and the search goes on; if that fails too, the reasons are joined with "; ". An install record
// wins over tools/yt-dlp only when its program exists. With "record:gone" the search takes
// tools/yt-dlp, or PATH if that is absent as well. On PATH, files without execute permission,
// folders and relative entries are passed over.
const LocateCase kLocateCases[] = {
    {"managed_beats_path", {"tools/ffmpeg", "bin/ffmpeg"}, ToolKind::ffmpeg, "", "", "{r}/bin", "{r}/tools/ffmpeg",
     ToolSource::managed, ""},
    {"path_when_nothing_managed", {"bin/ffmpeg"}, ToolKind::ffmpeg, "", "", "{r}/bin", "{r}/bin/ffmpeg",
     ToolSource::system, ""},
    {"custom_folder_gives_custom_ffmpeg", {"custom/ffmpeg", "custom/ffprobe", "tools/ffmpeg"}, ToolKind::ffmpeg, "",
     "{r}/custom", "{r}/bin", "{r}/custom/ffmpeg", ToolSource::custom, ""},
    {"custom_folder_gives_custom_ffprobe", {"custom/ffmpeg", "custom/ffprobe", "tools/ffprobe"}, ToolKind::ffprobe, "",
     "{r}/custom", "{r}/bin", "{r}/custom/ffprobe", ToolSource::custom, ""},
    {"custom_ffmpeg_file_puts_ffprobe_beside_it", {"custom/ffmpeg", "custom/ffprobe"}, ToolKind::ffprobe, "",
     "{r}/custom/ffmpeg", "{r}/bin", "{r}/custom/ffprobe", ToolSource::custom, ""},
    {"ffprobe_missing_beside_custom_ffmpeg_falls_back", {"custom/ffmpeg", "bin/ffprobe"}, ToolKind::ffprobe, "",
     "{r}/custom/ffmpeg", "{r}/bin", "{r}/bin/ffprobe", ToolSource::system,
     "custom path {r}/custom/ffprobe not found; using fallback"},
    {"missing_custom_ytdlp_uses_path", {"bin/yt-dlp"}, ToolKind::yt_dlp, "{r}/nowhere/yt-dlp", "", "{r}/bin",
     "{r}/bin/yt-dlp", ToolSource::system, "custom path {r}/nowhere/yt-dlp not found; using fallback"},
    {"custom_ytdlp_folder_gets_the_program_name", {"custom/yt-dlp", "bin/yt-dlp"}, ToolKind::yt_dlp, "{r}/custom", "",
     "{r}/bin", "{r}/custom/yt-dlp", ToolSource::custom, ""},
    {"missing_custom_and_nothing_else", {}, ToolKind::yt_dlp, "{r}/nowhere/yt-dlp", "", "{r}/bin", "",
     ToolSource::missing, "custom path {r}/nowhere/yt-dlp not found; using fallback; not installed"},
    {"deno_nowhere", {}, ToolKind::deno, "", "", "{r}/bin", "", ToolSource::missing,
     "not installed \u2014 needed by yt-dlp for full YouTube support"},
    {"record_of_a_gone_folder_gives_tools_ytdlp", {"record:gone", "tools/yt-dlp", "bin/yt-dlp"}, ToolKind::yt_dlp, "",
     "", "{r}/bin", "{r}/tools/yt-dlp", ToolSource::managed, ""},
    {"record_of_a_gone_folder_without_tools_ytdlp_goes_on_to_path", {"record:gone", "bin/yt-dlp"}, ToolKind::yt_dlp,
     "", "", "{r}/bin", "{r}/bin/yt-dlp", ToolSource::system, ""},
    {"record_of_an_unpacked_build", {"record:yt-dlp-1", "tools/yt-dlp-1/yt-dlp", "tools/yt-dlp"}, ToolKind::yt_dlp,
     "", "", "{r}/bin", "{r}/tools/yt-dlp-1/yt-dlp", ToolSource::managed, ""},
    {"path_unset", {"bin/ffmpeg"}, ToolKind::ffmpeg, "", "", std::nullopt, "", ToolSource::missing, "not installed"},
    {"file_no_one_may_execute_is_passed_over", {"plain:bin/ffmpeg", "bin2/ffmpeg"}, ToolKind::ffmpeg, "", "",
     "{r}/bin:{r}/bin2", "{r}/bin2/ffmpeg", ToolSource::system, ""},
    {"folder_named_like_the_program_is_passed_over", {"dir:bin/ffmpeg", "bin2/ffmpeg"}, ToolKind::ffmpeg, "", "",
     "{r}/bin:{r}/bin2", "{r}/bin2/ffmpeg", ToolSource::system, ""},
    {"relative_entry_is_skipped", {"bin/ffmpeg"}, ToolKind::ffmpeg, "", "", "bin", "", ToolSource::missing,
     "not installed"},
};
INSTANTIATE_TEST_SUITE_P(Rows, LocateTool, ::testing::ValuesIn(kLocateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The working folder for one test.
class WorkingFolder {
 public:
  // The old folder is stored by the initializer, before the body changes it. The working folder
  // belongs to the whole process, so it must be put back for later tests.
  explicit WorkingFolder(const fs::path& folder) : before_(fs::current_path()) { fs::current_path(folder); }
  // A copy would restore the folder a second time, at a moment of its own.
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;
  // Also runs when an ASSERT leaves the test early.
  ~WorkingFolder() { fs::current_path(before_); }

 private:
  fs::path before_;
};

TEST(FindOnPath, EmptyAndDotEntriesNeverReachTheWorkingFolder) {
  auto dir = TempDir::create("locate");
  ASSERT_TRUE(dir);
  // The program really is in the working folder, so a lookup that took an empty or dot entry as
  // that folder would find it and fail the test.
  ASSERT_TRUE(write_answering_tool(dir->path() / "ffmpeg", "ffmpeg"));
  // Declared after dir and so destroyed before it: the process leaves the temporary folder before
  // that is removed.
  WorkingFolder here(dir->path());
  // By POSIX custom an empty entry means the current folder. It appears here alone, between
  // colons, at the front and, in "/nonexistent:", at the end.
  for (const char* path : {"", ":", "::/nonexistent", ".", "./", "/nonexistent:"}) {
    platform::FakeEnvironment env;
    env.set("PATH", path);
    EXPECT_EQ(find_on_path("ffmpeg", env), std::nullopt) << "PATH=" << path;
  }
}

TEST(ToolsStatusJson, HasEveryKeyWithNullWhereAbsent) {
  // Only ffmpeg and deno are changed below; yt-dlp and ffprobe show the defaults, with source
  // "missing" and nulls for the rest.
  ToolsStatus status;
  status.ffmpeg.path = "/usr/bin/ffmpeg";
  status.ffmpeg.version = "5.1.9-0+deb12u1";
  status.ffmpeg.source = ToolSource::system;
  status.deno.message = "not installed \u2014 needed by yt-dlp for full YouTube support";
  auto value = status.to_value();
  ASSERT_TRUE(value) << value.error().message();
  // The tree form sorts its keys, so deno comes first and "message" leads in each tool.
  EXPECT_EQ(json::to_text(*value),
            R"({"deno":{"message":"not installed — needed by yt-dlp for full YouTube support","path":null,)"
            R"("source":"missing","tool":"deno","version":null},)"
            R"("ffmpeg":{"message":null,"path":"/usr/bin/ffmpeg","source":"system","tool":"ffmpeg","version":"5.1.9-0+deb12u1"},)"
            R"("ffprobe":{"message":null,"path":null,"source":"missing","tool":"ffprobe","version":null},)"
            R"("ytDlp":{"message":null,"path":null,"source":"missing","tool":"ytDlp","version":null}})");
  // Direct writing keeps the declared order instead, with ytDlp first and "tool" leading, so the
  // two texts differ in order for the same status.
  auto text = json::write_text(status);
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->starts_with(
      R"({"ytDlp":{"tool":"ytDlp","path":null,"version":null,"source":"missing","message":null},"ffmpeg":{"tool")"))
      << "the tools and their keys in their fixed order: " << *text;
}

TEST(ToolsStatusJson, RefusesAPathThatIsNotUtf8) {
  ToolsStatus status;
  // The byte 0xFF never occurs in UTF-8, while a POSIX path may hold it. The slash after it ends
  // the hex escape.
  status.yt_dlp.path = fs::path(std::string("/opt/\xff/yt-dlp"));
  auto value = status.to_value();
  ASSERT_FALSE(value);
  // The conversion as a whole fails with this message; the path is not replaced or left out.
  EXPECT_EQ(value.error().message(), "path contains invalid UTF-8 characters");
}

}  // namespace
}  // namespace nuvex::video::tools
