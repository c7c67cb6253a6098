/*
 * Checks the text of a log line, the options taken from the environment, and what HostLog leaves
 * on disk. The file tests share a fixture that gives each test its own temporary folder, a fixed
 * clock and a fixed pid, so whole file contents can be compared exactly. The rotation tests build
 * on the same fixture and prepare the files before the first write.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "nuvex-base/platform/environment.hpp"
#include "nuvex-native-host/host/host_log.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::native_host::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// A file that cannot be read gives an empty string, so a missing log shows up as a failed
// comparison and not as a crash.
std::string read_all(const fs::path& path) { return nuvex::testing::fixtures::read_text_file(path).value_or(""); }

// Month, day, time parts and milliseconds are all single digits, so the expected text also proves
// the zero padding: 7 ms must come out as ".007".
const system_clock::time_point kAt = sys_days{2025y / January / 2} + 9h + 5min + 3s + 7ms;

class HostLogFile : public ::testing::Test {
 protected:
  HostLog::Options options(bool debug = false) const {
    return HostLog::Options{data / "logs" / "native-host.log", debug, [] { return kAt; }, 4242};
  }
  fs::path file() const { return data / "logs" / "native-host.log"; }
  fs::path old_file() const { return data / "logs" / "native-host.log.1"; }

  nuvex::testing::fixtures::TempDir dir = *nuvex::testing::fixtures::TempDir::create("host-log");
  // Only the path is set here; the folder is not created, which lets the tests see whether HostLog
  // makes it. It is built from `dir`, so it must stay declared after it.
  fs::path data = dir / "data";
};

TEST(FormatLogLine, StampsUtcMillisecondsPidAndLevel) {
  EXPECT_EQ(format_log_line(kAt, 4242, LogLevel::info, "host 1.0.9 started (caller: -)"),
            "2025-01-02T09:05:03.007Z [4242] INFO host 1.0.9 started (caller: -)\n");
  EXPECT_EQ(format_log_line(kAt, 1, LogLevel::error, "a\tb"), "2025-01-02T09:05:03.007Z [1] ERROR a\tb\n");
}

// Five seconds before the epoch would give a 1969 date; the line is clamped to the epoch instead.
TEST(FormatLogLine, ClockBefore1970IsTheEpoch) {
  EXPECT_EQ(format_log_line(system_clock::time_point(-5s), 7, LogLevel::debug, "x"),
            "1970-01-01T00:00:00.000Z [7] DEBUG x\n");
}

struct DebugCase {
  const char* name;
  std::optional<std::string> value;
  bool debug;
};
void PrintTo(const DebugCase& c, std::ostream* os) { *os << c.name; }
class DebugRequested : public ::testing::TestWithParam<DebugCase> {};

TEST_P(DebugRequested, OnlyOneOrTrueInAnyCase) {
  const auto& c = GetParam();
  platform::FakeEnvironment env;
  // An unset variable is left out of the environment altogether, which is a different case from
  // setting it to an empty text.
  if (c.value) env.set("NUVEX_HOST_DEBUG", *c.value);
  EXPECT_EQ(host_log_options(env, std::nullopt).debug, c.debug);
}

// The value is compared without regard to case but is not trimmed: "tRuE" turns debug on, while "
// 1" with its leading blank does not.
INSTANTIATE_TEST_SUITE_P(Rows, DebugRequested,
                         ::testing::Values(DebugCase{"UpperTrue", "TRUE", true}, DebugCase{"One", "1", true},
                                           DebugCase{"MixedTrue", "tRuE", true}, DebugCase{"Yes", "yes", false},
                                           DebugCase{"Zero", "0", false}, DebugCase{"BlankOne", " 1", false},
                                           DebugCase{"Unset", std::nullopt, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostLogOptions, FileIsInTheDataFoldersLogs) {
  platform::FakeEnvironment env;
  env.set("NUVEX_DATA_DIR", "/srv/vandu");
  // The host's path is given as well, so the result also shows that the variable wins over
  // anything derived from that path.
  auto options = host_log_options(env, fs::path("/usr/lib/vandu/vandu-native-host"));
  EXPECT_EQ(options.file, fs::path("/srv/vandu/logs/native-host.log"));
  EXPECT_EQ(options.pid, static_cast<std::uint32_t>(::getpid()));
}

TEST_F(HostLogFile, CreatesTheFolderAndWritesOneLinePerCall) {
  HostLog log(options());
  log.write(LogLevel::info, "first");
  log.write(LogLevel::error, "second");
  // options() leaves debug off, so this line must be dropped and the file must hold just the two
  // lines before it.
  log.write(LogLevel::debug, "not wanted");
  EXPECT_EQ(read_all(file()),
            "2025-01-02T09:05:03.007Z [4242] INFO first\n2025-01-02T09:05:03.007Z [4242] ERROR second\n");
  // The mode must be exactly 0600: no group, other or special bit may be set on the log.
  EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(HostLogFile, DebugLinesWhenAskedFor) {
  HostLog log(options(true));
  log.write(LogLevel::debug, "host exiting with 0");
  EXPECT_EQ(read_all(file()), "2025-01-02T09:05:03.007Z [4242] DEBUG host exiting with 0\n");
}

TEST_F(HostLogFile, WithoutADataFolderNothingIsWritten) {
  // Debug is on, so the missing file path is the one reason left for both lines to be dropped.
  HostLog log(HostLog::Options{std::nullopt, true, [] { return kAt; }, 1});
  log.write(LogLevel::info, "lost");
  log.write(LogLevel::debug, "lost");
  EXPECT_FALSE(fs::exists(data));
}

TEST_F(HostLogFile, AnUnwritableFolderLosesTheLineQuietly) {
  fs::create_directories(data);
  // A regular file in the folder's place makes creating the folder fail for every user, root
  // included, which permission bits would not do.
  std::ofstream(data / "logs") << "a file where the folder should be";
  HostLog log(options());
  log.write(LogLevel::info, "lost");
  EXPECT_EQ(read_all(data / "logs"), "a file where the folder should be");
}

struct RotateCase {
  const char* name;
  std::uintmax_t size;
  bool rotates;
};
void PrintTo(const RotateCase& c, std::ostream* os) { *os << c.name; }
// HostLogFile already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class HostLogRotation : public HostLogFile, public ::testing::WithParamInterface<RotateCase> {};

TEST_P(HostLogRotation, MovesAFileOverOneMebibyteAside) {
  const auto& c = GetParam();
  fs::create_directories(file().parent_path());
  std::ofstream(file(), std::ios::binary) << std::string(c.size, 'a');
  std::ofstream(old_file()) << "older generation";
  HostLog log(options());
  log.write(LogLevel::info, "next");
  const std::string line = "2025-01-02T09:05:03.007Z [4242] INFO next\n";
  if (c.rotates) {
    EXPECT_EQ(read_all(file()), line);
    // The "older generation" text is 16 bytes long, so a size of exactly c.size shows the old file
    // was replaced and not appended to.
    EXPECT_EQ(fs::file_size(old_file()), c.size) << "the older generation is replaced";
  } else {
    EXPECT_EQ(fs::file_size(file()), c.size + line.size());
    EXPECT_EQ(read_all(old_file()), "older generation");
  }
}

// The size before the write decides. At 1,048,576 bytes the 42-byte line is still appended, giving
// 1,048,618; at 1,048,577 the file moves aside and the line starts a new one.
INSTANTIATE_TEST_SUITE_P(Rows, HostLogRotation,
                         ::testing::Values(RotateCase{"ExactlyOneMebibyteIsAppendedTo", 1'048'576, false},
                                           RotateCase{"OneByteMoreMovesAside", 1'048'577, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::native_host::host
