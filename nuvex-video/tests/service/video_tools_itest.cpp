/*
 * Covers how VideoTools finds the four tools, reads and remembers their versions, and decides from
 * both whether a tool is usable. ToolsPlace supplies the folders, a PATH, a manual clock and start
 * logs; the fakes append to a log when they run, so a test can tell a cached answer from a new
 * process. Successful versions are kept by path, modification time and size, in memory and in a
 * file that the next service reads. Tests that need a program held in mid-run use a Gate or a
 * hanging fake, and wait for its start before they open the gate or move the clock.
 */
#include "nuvex-video/service/version_file.hpp"
#include "nuvex-video/service/video_tools.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>

#include "nuvex-video/tools/version_text.hpp"
#include "testing/fake_tools/fake_tool.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::video::service {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::fake_tools::FakeTool;
using testing::fake_tools::starts;
using testing::fake_tools::write_answering_tool;
using testing::fake_tools::write_fake_tool;
using testing::fixtures::eventually;
using testing::fixtures::TempDir;
using tools::ToolSource;

// A tools folder ("tools"), a PATH folder ("bin") and a folder for custom copies ("custom") in a
// temporary folder, with video tools over them whose version probes run on a manual clock.
struct ToolsPlace {
  TempDir dir = TempDir::create("video-tools").value();
  std::shared_ptr<platform::FakeEnvironment> env = std::make_shared<platform::FakeEnvironment>();
  // The service is given the address of this clock, so the clock is declared before `tools` and is
  // destroyed after it.
  concurrency::ManualClock clock;
  std::shared_ptr<VideoTools> tools;

  // Without `path`, PATH is the "bin" folder alone, which keeps programs installed on the machine
  // out of the lookup; "/usr/bin" lets Debian's own in.
  explicit ToolsPlace(VideoConfig config = {}, std::optional<std::string> path = std::nullopt) {
    for (const char* folder : {"tools", "bin", "custom", "logs"}) fs::create_directories(dir / folder);
    env->set("PATH", path.value_or((dir / "bin").native()));
    tools = VideoTools::create(dir / "tools", std::move(config),
                               {.environment = env, .clock = &clock, .versions_file = dir / kVersionFileName});
  }
  // Another service on the same folders, as the program's next start makes it.
  std::shared_ptr<VideoTools> restarted() const {
    // The first service is still alive at this point, so whatever the new one knows must already
    // have been in the versions file. It starts with a default config, not the one given to the
    // constructor.
    return VideoTools::create(dir / "tools", {}, {.environment = env, .clock = &clock, .versions_file = dir / kVersionFileName});
  }
  fs::path operator/(std::string_view name) const { return dir / name; }
  // The start log of the program at `name` ("bin/ffmpeg" logs to "logs/bin-ffmpeg").
  fs::path log_of(std::string name) const {
    // Slashes become dashes so that one flat "logs" folder serves programs from several folders.
    for (char& c : name)
      if (c == '/') c = '-';
    return dir / "logs" / name;
  }
  // An answering program that logs its starts.
  void answering(const std::string& name, std::string_view tool) const {
    ASSERT_TRUE(write_answering_tool(dir / name, tool, log_of(name)));
  }
  void fake(const std::string& name, FakeTool tool) const {
    // A log set by the caller is kept, but starts_of looks only at the default place.
    if (!tool.start_log) tool.start_log = log_of(name);
    // A failed ASSERT leaves this helper, not the test that called it; the test goes on and is
    // marked as failed.
    ASSERT_TRUE(write_fake_tool(dir / name, tool));
  }
  std::size_t starts_of(const std::string& name) const { return starts(log_of(name)); }
};

// A FIFO the fake's script reads one line from before it answers; opening opens it.
class Gate {
 public:
  // EXPECT and not ASSERT, since a constructor cannot hold the return statement that ASSERT
  // expands to.
  explicit Gate(fs::path path) : path_(std::move(path)) { EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0); }
  const fs::path& path() const { return path_; }
  // Blocks until the script has opened the FIFO to read.
  void open() const {
    // Opening a FIFO for writing blocks until a reader has it open, so call this only for a
    // program that has started or is sure to start.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // One newline completes the line the script is waiting for.
    EXPECT_EQ(::write(fd, "\n", 1), 1);
    ::close(fd);
  }

 private:
  fs::path path_;
};

// --- The version probe ---

TEST(ToolVersion, ReadsDebiansFfmpegAndFfprobeAndYtdlpAndTheDenoOfTheFixture) {
  ToolsPlace place;
  // Leaves the patch number open but not the packaging suffix: 5.1.6-0+deb12u1 matches,
  // 5.1.6-0+deb12u2 does not.
  const std::regex debian(R"(5\.1\.\d+-0\+deb12u1)");
  for (const auto kind : {ToolKind::ffmpeg, ToolKind::ffprobe}) {
    const auto version = place.tools->tool_version(fs::path("/usr/bin") / tools::tool_exe_name(kind), kind);
    ASSERT_TRUE(version) << tools::tool_name(kind);
    EXPECT_TRUE(std::regex_match(*version, debian)) << *version;
  }
  // Compared exactly, so this line has to follow when the yt-dlp package of the system changes.
  EXPECT_EQ(place.tools->tool_version("/usr/bin/yt-dlp", ToolKind::yt_dlp), "2023.03.04");

  // The expected deno version is read from the package's own manifest, so a newer fixture needs no
  // change here.
  const fs::path deno_package = fs::path(VANDU_SOURCE_DIR) / "testing/deno/node_modules/@deno/linux-x64-glibc";
  ASSERT_TRUE(fs::exists(deno_package / "deno")) << "scripts/setup installs deno in " << deno_package;
  const std::string manifest = testing::fixtures::text_or_empty(deno_package / "package.json");
  std::smatch pinned;
  // The raw string has the delimiter "re" because the pattern itself contains a parenthesis
  // followed by a quote, which would end a plain raw string.
  ASSERT_TRUE(std::regex_search(manifest, pinned, std::regex(R"re("version"\s*:\s*"([^"]+)")re")));
  EXPECT_EQ(place.tools->tool_version(deno_package / "deno", ToolKind::deno), pinned[1].str());
}

// One fake program and the version expected from it; nullopt means the probe must report none.
struct ProbeCase {
  const char* name;
  ToolKind kind;
  FakeTool tool;
  std::optional<std::string> version;
};
// GoogleTest finds this by its name and argument types and prints the row's name in failures in
// place of the raw bytes of the struct.
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class VersionProbe : public ::testing::TestWithParam<ProbeCase> {};

// The log holds the argument of each start on a line of its own. Comparing the whole text
// therefore checks both that there was one start and that it got the version argument for its kind
// and nothing else.
TEST_P(VersionProbe, ReadsStandardOutputOfASuccessfulRunOnly) {
  const ProbeCase& c = GetParam();
  ToolsPlace place;
  place.fake("bin/tool", c.tool);
  EXPECT_EQ(place.tools->tool_version(place / "bin/tool", c.kind), c.version);
  EXPECT_EQ(place.starts_of("bin/tool"), 1u);
  EXPECT_EQ(starts(place.log_of("bin/tool")), 1u);
  // The argument it was given.
  EXPECT_EQ(testing::fixtures::text_or_empty(place.log_of("bin/tool")),
            std::string(tools::version_argument(c.kind)) + "\n");
}

// The first three rows give a version taken from normal output, the ffmpeg one out of a longer
// text. The others show that standard error is not searched, that a non-zero exit discards a
// printed version, that blank lines are no version, and that a byte which is not UTF-8 becomes
// U+FFFD without spoiling the rest.
const ProbeCase kProbeCases[] = {
    {"ytdlp", ToolKind::yt_dlp, {.out = "2025.11.12\n"}, "2025.11.12"},
    {"ffmpeg", ToolKind::ffmpeg, {.out = std::string(testing::fake_tools::kFfmpegVersionOutput)}, "7.1"},
    {"deno", ToolKind::deno, {.out = std::string(testing::fake_tools::kDenoVersionOutput)}, "2.1.4"},
    {"version_only_on_stderr", ToolKind::yt_dlp, {.out = "", .err = "2025.11.12\n"}, std::nullopt},
    {"exit_code_1_after_a_version", ToolKind::yt_dlp, {.out = "2025.11.12\n", .exit_code = 1}, std::nullopt},
    {"nothing_printed", ToolKind::ffmpeg, {.out = "\n\n"}, std::nullopt},
    {"invalid_utf8_read_with_replacements", ToolKind::yt_dlp, {.out = "2025.11.12-\xff\n"}, "2025.11.12-\uFFFD"},
};
// The row names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores and no duplicates; hence "ytdlp" without its dash.
INSTANTIATE_TEST_SUITE_P(Rows, VersionProbe, ::testing::ValuesIn(kProbeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToolVersion, AFailedProbeIsNotCachedSoTheNextCallRunsAgain) {
  ToolsPlace place;
  place.fake("bin/yt-dlp", {.out = "2025.11.12\n", .exit_code = 1});
  EXPECT_EQ(place.tools->tool_version(place / "bin/yt-dlp", ToolKind::yt_dlp), std::nullopt);
  EXPECT_EQ(place.tools->tool_version(place / "bin/yt-dlp", ToolKind::yt_dlp), std::nullopt);
  // Two calls, two starts: keeping a failure would hide a program that is repaired later without a
  // change of its file.
  EXPECT_EQ(place.starts_of("bin/yt-dlp"), 2u);
}

TEST(ToolVersion, AHangingProgramGivesNoneAtTheLimitAndRunsAgainNextTime) {
  ToolsPlace place;
  place.fake("bin/yt-dlp", {.out = "2025.11.12\n", .hang = true});
  // The second round shows that a timeout is not remembered either: the start count has to go from
  // 1 to 2.
  for (std::size_t round = 1; round <= 2; ++round) {
    auto probe = std::async(std::launch::async, [&] { return place.tools->tool_version(place / "bin/yt-dlp", ToolKind::yt_dlp); });
    ASSERT_TRUE(eventually([&] { return place.starts_of("bin/yt-dlp") == round; }));
    // Waits until the probe sleeps on the manual clock. Advancing sooner could use up the time
    // before the limit is set.
    ASSERT_TRUE(place.clock.wait_blocked(1));
    // 59 s leaves the probe running and one more second ends it, which puts the limit at exactly
    // 60 s.
    place.clock.advance(59s);
    EXPECT_EQ(probe.wait_for(0s), std::future_status::timeout) << "not before its minute";
    place.clock.advance(1s);
    EXPECT_EQ(probe.get(), std::nullopt);
  }
}

TEST(ToolVersion, ASecondCallStartsNoProcessUntilTheFileIsReplacedByOneOfAnotherSize) {
  ToolsPlace place;
  place.fake("bin/yt-dlp", {.out = "2025.10.22\n"});
  const fs::path program = place / "bin/yt-dlp";
  EXPECT_EQ(place.tools->tool_version(program, ToolKind::yt_dlp), "2025.10.22");
  EXPECT_EQ(place.tools->tool_version(program, ToolKind::yt_dlp), "2025.10.22");
  // Paths are normalised before the lookup, so "bin//./yt-dlp" hits the entry stored for
  // "bin/yt-dlp".
  EXPECT_EQ(place.tools->tool_version(place / "bin//./yt-dlp", ToolKind::yt_dlp), "2025.10.22")
      << "the same path written otherwise";
  EXPECT_EQ(place.starts_of("bin/yt-dlp"), 1u);
  EXPECT_EQ(place.tools->cached_tool_version(program), "2025.10.22");

  // Another size: the same modification time is kept, so the size alone tells.
  struct stat before {};
  ASSERT_EQ(::stat(program.c_str(), &before), 0);
  // The padding makes the new script differ in size; without it both versions, being equally long,
  // could give files of the same size.
  place.fake("bin/yt-dlp", {.out = "2025.11.12\n", .padding = 64});
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  // Has to come after the rewrite, which sets a new modification time of its own.
  ASSERT_EQ(::utimensat(AT_FDCWD, program.c_str(), times, 0), 0);
  // The lookup compares stamps and starts nothing, so a changed file gives none until tool_version
  // has run it.
  EXPECT_EQ(place.tools->cached_tool_version(program), std::nullopt) << "stale";
  EXPECT_EQ(place.tools->tool_version(program, ToolKind::yt_dlp), "2025.11.12");
  EXPECT_EQ(place.starts_of("bin/yt-dlp"), 2u);
  // The new version has taken the place of the old one: a further call leaves the count at 2.
  EXPECT_EQ(place.tools->tool_version(program, ToolKind::yt_dlp), "2025.11.12");
  EXPECT_EQ(place.starts_of("bin/yt-dlp"), 2u);
}

TEST(ToolVersion, AMissingPathStartsNothing) {
  ToolsPlace place;
  // A path without a file has no stamp to store a version under, and both calls answer none.
  EXPECT_EQ(place.tools->tool_version(place / "bin/nothing", ToolKind::ffmpeg), std::nullopt);
  EXPECT_EQ(place.tools->cached_tool_version(place / "bin/nothing"), std::nullopt);
}

// --- Versions kept across starts ---

TEST(KeptVersions, TheNextStartAnswersFromTheFileWithoutARun) {
  ToolsPlace place;
  place.fake("bin/yt-dlp", {.out = "2025.10.22\n"});
  place.answering("bin/ffmpeg", "ffmpeg");
  EXPECT_EQ(place.tools->tool_version(place / "bin/yt-dlp", ToolKind::yt_dlp), "2025.10.22");
  EXPECT_EQ(place.tools->tool_version(place / "bin/ffmpeg", ToolKind::ffmpeg), "7.1");
  // The file is there as soon as the probes have returned, without the service being shut down
  // first.
  ASSERT_TRUE(fs::is_regular_file(place / "tool-versions.json"));

  const auto next = place.restarted();
  // Asked first, before this service has probed anything, so the answer can only come from the
  // file.
  EXPECT_EQ(next->cached_tool_version(place / "bin/yt-dlp"), "2025.10.22");
  EXPECT_EQ(next->tool_version(place / "bin/ffmpeg", ToolKind::ffmpeg), "7.1");
  EXPECT_EQ(next->tool_version(place / "bin//./yt-dlp", ToolKind::yt_dlp), "2025.10.22");
  EXPECT_EQ(place.starts_of("bin/yt-dlp"), 1u);
  EXPECT_EQ(place.starts_of("bin/ffmpeg"), 1u);
}

TEST(KeptVersions, AProgramReplacedBetweenStartsIsRunAgain) {
  ToolsPlace place;
  place.fake("bin/yt-dlp", {.out = "2025.10.22\n"});
  const fs::path program = place / "bin/yt-dlp";
  ASSERT_EQ(place.tools->tool_version(program, ToolKind::yt_dlp), "2025.10.22");
  // The same modification time, another size: the stored stamp is stale.
  struct stat before {};
  ASSERT_EQ(::stat(program.c_str(), &before), 0);
  place.fake("bin/yt-dlp", {.out = "2025.11.12\n", .padding = 64});
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  // With the old time put back, the size is the one part of the stamp that differs from the stored
  // entry.
  ASSERT_EQ(::utimensat(AT_FDCWD, program.c_str(), times, 0), 0);

  const auto next = place.restarted();
  EXPECT_EQ(next->cached_tool_version(program), std::nullopt) << "stale";
  EXPECT_EQ(next->tool_version(program, ToolKind::yt_dlp), "2025.11.12");
  EXPECT_EQ(place.starts_of("bin/yt-dlp"), 2u);
  // A third service answers without a run, so the second one replaced the stale entry in the file
  // as well as in memory.
  EXPECT_EQ(place.restarted()->tool_version(program, ToolKind::yt_dlp), "2025.11.12") << "the new one kept";
  EXPECT_EQ(place.starts_of("bin/yt-dlp"), 2u);
}

// The text put in place of the versions file before a service starts. The placeholders in it are
// filled in by the test, as path and stamp differ from run to run.
struct VersionFileCase {
  const char* name;
  std::string text;
  bool read = false;  // false: ignored, and written anew after the run
};

class KeptVersionsFile : public ::testing::TestWithParam<VersionFileCase> {};

TEST_P(KeptVersionsFile, OnlyAWholeFileOfItsFormIsRead) {
  ToolsPlace place;
  place.fake("bin/yt-dlp", {.out = "2025.10.22\n"});
  const fs::path program = place / "bin/yt-dlp";
  std::string text = GetParam().text;
  // A row may name the program's path and stamp ("{path}", "{modified}", "{size}"), so that only
  // the fault named keeps it from being read.
  const auto put = [&text](std::string_view mark, const std::string& value) {
    // Replaces each occurrence, searching from the start again every time; a value that contained
    // its own mark would keep this loop going for ever.
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
  };
  put("{path}", program.native());
  // Taken after the fake is written, so the entry carries the stamp the service will compute for
  // the same file.
  const FileStamp stamp = file_stamp(program).value();
  put("{modified}", std::to_string(stamp.modified_ns));
  put("{size}", std::to_string(stamp.size));
  // Must precede restarted(), since it is the new service that reads the text. place.tools was
  // created before the file existed and is not asked for a version here.
  ASSERT_TRUE(testing::fixtures::write_text_file(place / "tool-versions.json", text));

  const auto started = place.restarted();
  if (GetParam().read) {
    EXPECT_EQ(started->cached_tool_version(program), "2025.10.22");
    return;
  }
  EXPECT_EQ(started->cached_tool_version(program), std::nullopt);
  // The rejected file costs one run, which also rewrites it; the service on the next line reads
  // the result, so the count stays at 1.
  EXPECT_EQ(started->tool_version(program, ToolKind::yt_dlp), "2025.10.22");
  EXPECT_EQ(place.restarted()->tool_version(program, ToolKind::yt_dlp), "2025.10.22");
  EXPECT_EQ(place.starts_of("bin/yt-dlp"), 1u) << "the file was written anew";
}

// Apart from "whole", each row is to be ignored. "cut_short" lacks just the closing brackets,
// "another_form" differs from "whole" in its form number alone, and one entry without a size is
// enough to lose the file's answer for that program.
const VersionFileCase kVersionFiles[] = {
    {"whole", R"({"version": 1, "programs": [{"path": "{path}", "modifiedNs": {modified}, "size": {size}, "version": "2025.10.22"}]})", true},
    {"empty", ""},
    {"not_json", "yt-dlp 2025.10.22"},
    {"cut_short", R"({"version": 1, "programs": [{"path": "{path}", "modifiedNs": {modified}, "size": {size}, "version": "2025.10.22"})"},
    {"another_form", R"({"version": 2, "programs": [{"path": "{path}", "modifiedNs": {modified}, "size": {size}, "version": "2025.10.22"}]})"},
    {"an_entry_without_its_size", R"({"version": 1, "programs": [{"path": "{path}", "modifiedNs": {modified}, "version": "2025.10.22"}]})"},
    {"programs_not_a_list", R"({"version": 1, "programs": {}})"},
};

INSTANTIATE_TEST_SUITE_P(Rows, KeptVersionsFile, ::testing::ValuesIn(kVersionFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeptVersions, AFileThatCannotBeWrittenLeavesTheVersionsInMemory) {
  ToolsPlace place;
  fs::create_directories(place / "tools/tool-versions.json/in-the-way");
  place.fake("bin/yt-dlp", {.out = "2025.10.22\n"});
  EXPECT_EQ(place.tools->tool_version(place / "bin/yt-dlp", ToolKind::yt_dlp), "2025.10.22");
  EXPECT_EQ(place.tools->tool_version(place / "bin/yt-dlp", ToolKind::yt_dlp), "2025.10.22");
  EXPECT_EQ(place.starts_of("bin/yt-dlp"), 1u);
  EXPECT_TRUE(fs::is_directory(place / "tools/tool-versions.json/in-the-way")) << "a folder is not replaced";
}

// --- Status ---

TEST(Status, ProbesTheFourToolsAtOnceInTheirFixedOrder) {
  ToolsPlace place;
  // Each program gets its own gate, so that it can be started and then held apart from the others.
  std::map<std::string, std::unique_ptr<Gate>> gates;
  const std::map<std::string, std::string> outputs = {
      {"yt-dlp", "2025.11.12\n"},
      {"ffmpeg", std::string(testing::fake_tools::kFfmpegVersionOutput)},
      {"ffprobe", std::string(testing::fake_tools::kFfprobeVersionOutput)},
      {"deno", std::string(testing::fake_tools::kDenoVersionOutput)}};
  for (const auto& [name, out] : outputs) {
    gates[name] = std::make_unique<Gate>(place / ("gate-" + name));
    place.fake("bin/" + name, {.out = out, .gate = gates[name]->path()});
  }
  auto status = std::async(std::launch::async, [&] { return place.tools->status(); });
  // If the probes ran one after another, the first would stay at its closed gate, the remaining
  // three would never start and this wait would fail.
  ASSERT_TRUE(eventually([&] {
    for (const auto& [name, out] : outputs)
      if (place.starts_of("bin/" + name) != 1) return false;
    return true;
  })) << "all four run before any has answered";
  // Opened in the reverse of the status order, so that a result placed by order of arrival would
  // end up in the wrong field.
  for (const char* name : {"deno", "ffprobe", "ffmpeg", "yt-dlp"}) gates[name]->open();
  const tools::ToolsStatus got = status.get();

  tools::ToolsStatus expected;
  // The name reported is "ytDlp", although the program file is called yt-dlp.
  expected.yt_dlp = {"ytDlp", place / "bin/yt-dlp", "2025.11.12", ToolSource::system, std::nullopt};
  expected.ffmpeg = {"ffmpeg", place / "bin/ffmpeg", "7.1", ToolSource::system, std::nullopt};
  expected.ffprobe = {"ffprobe", place / "bin/ffprobe", "7.1", ToolSource::system, std::nullopt};
  expected.deno = {"deno", place / "bin/deno", "2.1.4", ToolSource::system, std::nullopt};
  EXPECT_EQ(got, expected);

  // A new start would block at a gate that nobody opens any more, so this call can return only
  // because the four versions are kept.
  EXPECT_EQ(place.tools->status(), expected) << "from the cache";
  for (const auto& [name, out] : outputs) EXPECT_EQ(place.starts_of("bin/" + name), 1u) << name;
}

TEST(Status, AStopEndsAProbeStillRunningAndKeepsTheLocation) {
  ToolsPlace place;
  // The clock is not advanced in this test, which leaves the stop as the one thing that can end
  // the hanging probe.
  place.fake("bin/ffmpeg", {.out = "ffmpeg version 7.1\n", .hang = true});
  std::stop_source stop;
  auto status = std::async(std::launch::async, [&] { return place.tools->status(stop.get_token()); });
  ASSERT_TRUE(eventually([&] { return place.starts_of("bin/ffmpeg") == 1; }));
  stop.request_stop();
  const tools::ToolsStatus got = status.get();
  // The path was settled before the probe began, so the stop costs the version but not the
  // location. The other tools were not laid out and read as missing.
  EXPECT_EQ(got.ffmpeg.path, place / "bin/ffmpeg");
  EXPECT_EQ(got.ffmpeg.version, std::nullopt);
  EXPECT_EQ(got.yt_dlp.source, ToolSource::missing);
  EXPECT_EQ(got.deno.message, "not installed \u2014 needed by yt-dlp for full YouTube support");
}

TEST(SetConfig, AnOperationAlreadyRunningKeepsItsSnapshot) {
  ToolsPlace place;
  // Holds the first status() inside its probe while the config is changed underneath it.
  Gate gate(place / "gate");
  place.fake("custom/first", {.out = "2025.11.12\n", .gate = gate.path()});
  place.answering("custom/second", "yt-dlp");
  VideoConfig first;
  first.ytdlp_path = place / "custom/first";
  place.tools->set_config(first);
  auto status = std::async(std::launch::async, [&] { return place.tools->status(); });
  ASSERT_TRUE(eventually([&] { return place.starts_of("custom/first") == 1; }));

  VideoConfig second;
  second.ytdlp_path = place / "custom/second";
  // Replaces the config as a whole. The running status() goes on with the copy path it started
  // from, and the one at the end of the test finds custom/second.
  place.tools->set_config(second);
  EXPECT_EQ(place.tools->config(), second) << "the next operation sees the new values";
  gate.open();
  const tools::ToolsStatus got = status.get();
  EXPECT_EQ(got.yt_dlp.path, place / "custom/first");
  EXPECT_EQ(got.yt_dlp.source, ToolSource::custom);
  EXPECT_EQ(place.tools->status().yt_dlp.path, place / "custom/second");
}

// --- Readiness ---

struct InstallCase {
  const char* name;
  std::vector<std::pair<std::string, FakeTool>> programs;
  bool custom_ffmpeg;  // ffmpeg_path is custom/ffmpeg
  bool needs_install;
  bool available;
  std::size_t runs;  // starts of every program together
};
void PrintTo(const InstallCase& c, std::ostream* os) { *os << c.name; }

const FakeTool kGoodFfmpeg{.out = "ffmpeg version 7.1\n"};
// Fails its version run, yet counts as usable wherever the copy is not probed.
const FakeTool kBrokenFfmpeg{.out = "", .err = "cannot start\n", .exit_code = 1};
const FakeTool kFfprobe{.out = "ffprobe version 7.1\n"};

class FfmpegNeedsInstall : public ::testing::TestWithParam<InstallCase> {};

TEST_P(FfmpegNeedsInstall, TrustsManagedAndCustomCopiesAndProbesOnlyASystemFfmpeg) {
  const InstallCase& c = GetParam();
  VideoConfig config;
  ToolsPlace place;
  // The path depends on the temporary folder, so the config is filled in after the place exists
  // and handed over with set_config.
  if (c.custom_ffmpeg) config.ffmpeg_path = place / "custom/ffmpeg";
  place.tools->set_config(config);
  for (const auto& [name, tool] : c.programs) place.fake(name, tool);
  // The run count covers this call and the next. A failed probe is not kept, so the single start
  // for "system_ffmpeg_exiting_1" also shows that ffmpeg_available starts nothing itself.
  EXPECT_EQ(place.tools->ffmpeg_needs_install(), c.needs_install);
  EXPECT_EQ(place.tools->ffmpeg_available(), c.available);
  std::size_t runs = 0;
  for (const auto& [name, tool] : c.programs) runs += place.starts_of(name);
  EXPECT_EQ(runs, c.runs);
}

// Only the two rows with a complete system pair start a program, and only its ffmpeg. When one
// half of the pair is absent the answer is known without a run, and a broken managed or custom
// copy is accepted as it stands.
const InstallCase kInstallCases[] = {
    {"managed_pair_runs_nothing", {{"tools/ffmpeg", kBrokenFfmpeg}, {"tools/ffprobe", kFfprobe}}, false, false, true, 0},
    {"system_pair_that_answers", {{"bin/ffmpeg", kGoodFfmpeg}, {"bin/ffprobe", kFfprobe}}, false, false, true, 1},
    {"system_ffmpeg_exiting_1", {{"bin/ffmpeg", kBrokenFfmpeg}, {"bin/ffprobe", kFfprobe}}, false, true, true, 1},
    {"no_ffprobe", {{"bin/ffmpeg", kGoodFfmpeg}}, false, true, false, 0},
    {"no_ffmpeg", {{"bin/ffprobe", kFfprobe}}, false, true, false, 0},
    {"broken_custom_copy_is_trusted", {{"custom/ffmpeg", kBrokenFfmpeg}, {"custom/ffprobe", kFfprobe}}, true, false,
     true, 0},
};
INSTANTIATE_TEST_SUITE_P(Rows, FfmpegNeedsInstall, ::testing::ValuesIn(kInstallCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckYtdlpVersion, OnlyAReadableOldVersionAsksForAnUpdate) {
  ToolsPlace place;
  place.fake("bin/old", {.out = "2025.10.22\n"});
  // A fourth part after the date does not stop it from being read: this counts as 2025.11.12 or
  // later.
  place.fake("bin/new", {.out = "2025.11.12.232553\n"});
  // The date would be far too old, but exit code 2 makes it unreadable, and the check then answers
  // true, as it does for a path with no file.
  place.fake("bin/broken", {.out = "2020.01.01\n", .exit_code = 2});
  EXPECT_FALSE(place.tools->check_ytdlp_version(place / "bin/old"));
  EXPECT_TRUE(place.tools->check_ytdlp_version(place / "bin/new"));
  EXPECT_TRUE(place.tools->check_ytdlp_version(place / "bin/broken"));
  EXPECT_TRUE(place.tools->check_ytdlp_version(place / "bin/nothing"));
}

TEST(CheckYtdlpVersion, AHangingProgramIsAcceptableAfterTheLimit) {
  ToolsPlace place;
  place.fake("bin/yt-dlp", {.out = "2020.01.01\n", .hang = true});
  auto check = std::async(std::launch::async, [&] { return place.tools->check_ytdlp_version(place / "bin/yt-dlp"); });
  ASSERT_TRUE(place.clock.wait_blocked(1));
  // At the limit the probe gives up with no version, which again counts as acceptable; the 2020
  // date is not used.
  place.clock.advance(60s);
  EXPECT_TRUE(check.get());
}

TEST(RequireTool, NamesTheMissingTool) {
  ToolsPlace place;
  place.answering("bin/ffmpeg", "ffmpeg");
  // Finding a tool is enough here; the start count at the end shows that its version is not asked
  // for.
  EXPECT_EQ(place.tools->require_tool(ToolKind::ffmpeg), place / "bin/ffmpeg");
  auto deno = place.tools->require_tool(ToolKind::deno);
  ASSERT_FALSE(deno);
  ASSERT_TRUE(deno.error().is<errors::VideoError::ToolMissing>());
  // The error carries the tool as a value beside the text, so a caller can act on it without
  // parsing the message.
  EXPECT_EQ(deno.error().get_if<errors::VideoError::ToolMissing>()->tool, ToolKind::deno);
  EXPECT_EQ(deno.error().message(), "deno is not available (install it or set a custom path)");
  EXPECT_EQ(place.starts_of("bin/ffmpeg"), 0u);
}

// --- Command-line paths ---

struct PathsCase {
  const char* name;
  std::optional<std::string> ytdlp_output;  // none: the version is not read before
  bool deno_kept;
};
void PrintTo(const PathsCase& c, std::ostream* os) { *os << c.name; }

class ToolPathsDeno : public ::testing::TestWithParam<PathsCase> {};

TEST_P(ToolPathsDeno, LeavesDenoOutOnlyForACachedOldYtdlp) {
  const PathsCase& c = GetParam();
  ToolsPlace place;
  // Without a given output the fake is still an old yt-dlp, so "nothing_cached" keeps deno because
  // the version is not known, not because it is new.
  place.fake("bin/yt-dlp", {.out = c.ytdlp_output.value_or("2025.10.22\n")});
  for (const char* tool : {"ffmpeg", "ffprobe", "deno"}) place.answering(std::string("bin/") + tool, tool);
  if (c.ytdlp_output) (void)place.tools->tool_version(place / "bin/yt-dlp", ToolKind::yt_dlp);
  // 0 or 1, depending on whether the version was read above; tool_paths must leave it as it is.
  const std::size_t before = place.starts_of("bin/yt-dlp");

  ToolPaths expected{place / "bin/yt-dlp", place / "bin/ffmpeg", place / "bin/ffprobe", std::nullopt};
  if (c.deno_kept) expected.deno = place / "bin/deno";
  EXPECT_EQ(place.tools->tool_paths(), expected);
  EXPECT_EQ(place.starts_of("bin/yt-dlp"), before) << "tool_paths runs nothing";
  for (const char* tool : {"ffmpeg", "ffprobe", "deno"}) EXPECT_EQ(place.starts_of(std::string("bin/") + tool), 0u);
}

// Deno is left out for 2025.10.22 and kept for 2025.11.12. "nightly" is stored like any version,
// but it is no date and so cannot be judged too old.
const PathsCase kPathsCases[] = {
    {"cached_2025_10_22", "2025.10.22\n", false},
    {"nothing_cached", std::nullopt, true},
    {"cached_2025_11_12", "2025.11.12\n", true},
    {"cached_not_a_date", "nightly\n", true},
};
INSTANTIATE_TEST_SUITE_P(Rows, ToolPathsDeno, ::testing::ValuesIn(kPathsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToolPaths, DebiansYtdlpIsTooOldForDenoOnceItsVersionIsWarm) {
  ToolsPlace place({}, "/usr/bin");
  ASSERT_TRUE(write_answering_tool(place / "tools/deno", "deno"));
  // Before the warm-up no version is cached, so deno is passed on.
  EXPECT_EQ(place.tools->tool_paths().deno, place / "tools/deno");
  // Runs the system yt-dlp and keeps its version; the same question as before then leaves deno
  // out, because the packaged yt-dlp is older than accepted.
  place.tools->warm_ytdlp_version();
  const ToolPaths paths = place.tools->tool_paths();
  EXPECT_EQ(paths.ytdlp, fs::path("/usr/bin/yt-dlp"));
  EXPECT_EQ(paths.ffmpeg, fs::path("/usr/bin/ffmpeg"));
  EXPECT_EQ(paths.deno, std::nullopt);
}

TEST(WarmYtdlpVersion, RunsASystemYtdlpOnceAndNeverAManagedOne) {
  ToolsPlace place;
  place.answering("bin/yt-dlp", "yt-dlp");
  place.tools->warm_ytdlp_version();
  // Answered from the cache, so the count stays at 1.
  place.tools->warm_ytdlp_version();
  EXPECT_EQ(place.starts_of("bin/yt-dlp"), 1u);
  EXPECT_EQ(place.tools->cached_tool_version(place / "bin/yt-dlp"), "2025.11.12");

  // A managed copy takes precedence over the one on PATH, so from here on the warm-up finds a
  // managed yt-dlp and has nothing to run or store.
  place.answering("tools/yt-dlp", "yt-dlp");
  place.tools->warm_ytdlp_version();
  EXPECT_EQ(place.starts_of("tools/yt-dlp"), 0u);
  EXPECT_EQ(place.tools->cached_tool_version(place / "tools/yt-dlp"), std::nullopt);
}

}  // namespace
}  // namespace nuvex::video::service
