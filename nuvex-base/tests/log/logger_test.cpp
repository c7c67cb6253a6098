/*
 * Checks the logging library from the outside: which events pass the filter, how fields and URLs
 * are turned into text, and what the file sink leaves on disk. The logger tests send events
 * through the global functions and read them back from a CapturedLog. The file tests skip those
 * functions and write Records straight into the sink that open_file_log returns. The filter is
 * shared by the whole process, so a test that changes it puts the default back.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "nuvex-base/log/file_sink.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-base/log/redact.hpp"

namespace nuvex::log {
namespace {

// The filter reads as debug and above for targets under nuvex_engine, warn and above elsewhere. So
// the debug event from nuvex_engine::http passes, the info event from nuvex_core::store is dropped
// and its warn event passes, which makes two records.
TEST(Logger, FilterFromEnvironmentSelectsEvents) {
  setenv("NUVEX_LOG", "nuvex_engine=debug,warn", 1);
  set_filter(Filter::from_environment());
  CapturedLog log;
  debug("nuvex_engine::http", "sent request", {{"status", 206}});
  info("nuvex_core::store", "opened");
  warn("nuvex_core::store", "slow");
  auto records = log.sink().records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].target, "nuvex_engine::http");
  EXPECT_EQ(records[0].body(), "nuvex_engine::http: sent request status=206");
  EXPECT_EQ(records[1].level, Level::warn);
  unsetenv("NUVEX_LOG");
  set_filter(Filter::default_filter());
}

TEST(Logger, SecretFieldsAndUrlsStayOutOfLines) {
  set_filter(Filter::default_filter());
  CapturedLog log;
  // Two kinds of hiding meet here: secret() keeps the key but prints *** as the value, while
  // redact_url cuts "ann:pw@" and "?token=abc" before the field is built.
  info("nuvex_engine::http", "login",
       {{"user", "ann"}, secret("password", "hunter2"), {"url", redact_url("https://ann:pw@example.test/f?token=abc")}});
  auto lines = log.sink().lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "nuvex_engine::http: login user=ann password=*** url=https://example.test/f");
  EXPECT_EQ(lines[0].find("hunter2"), std::string::npos);
}

TEST(Logger, QuotesValuesThatWouldBreakTheLine) {
  EXPECT_EQ(Field("name", "a b").text(), R"(name="a b")");
  // The expected text is a raw string, so its \n is a backslash and the letter n: the line break
  // in the value is escaped and the record stays on one line.
  EXPECT_EQ(Field("name", "x\ny").text(), R"(name="x\ny")");
  EXPECT_EQ(Field("name", "").text(), R"(name="")");
  EXPECT_EQ(Field("ok", true).text(), "ok=true");
}

TEST(RedactUrl, RemovesUserInfoQueryAndFragment) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (auto [in, out] : {Case{"https://u:p@h.test:8080/a/b?x=1#f", "https://h.test:8080/a/b"},
                         Case{"http://h.test/path", "http://h.test/path"},
                         Case{"ftp://user@h.test", "ftp://h.test"},
                         Case{"https://h.test/a@b?q", "https://h.test/a@b"},
                         Case{"https://a@b@h.test/", "https://h.test/"},
                         Case{"not a url?secret", "not a url"}}) {
    EXPECT_EQ(redact_url(in), out) << in;
  }
}

TEST(FileLog, WritesDailyFilesAndKeepsTheNewestSeven) {
  // The process id in the folder name keeps test runs going on at the same time apart.
  auto dir = std::filesystem::temp_directory_path() / ("vandu-log-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  FileLogOptions options{.folder = dir / "logs"};
  // Eight days of old files already there: the oldest goes when today's opens.
  std::filesystem::create_directories(options.folder);
  // Eight old files and today's make nine. Keeping seven removes two, days 01 and 02, and leaves
  // days 03 to 08 beside today's file.
  for (int day = 1; day <= 8; ++day) {
    std::ofstream(options.folder / ("vandu.2000-01-0" + std::to_string(day) + ".log")) << "old\n";
  }
  auto sink = open_file_log(options);
  ASSERT_TRUE(sink.has_value()) << sink.error();
  Record r{std::chrono::system_clock::now(), Level::info, "VANDU", "VANDU 0.1.0 starting", {}};
  (*sink)->write(r);
  (*sink)->flush();
  // Resets the sink held inside the result, not the result itself, so the sink is gone before the
  // file is read.
  sink->reset();

  auto today = options.folder / daily_file_name(options, r.time);
  std::ifstream in(today);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("info VANDU: VANDU 0.1.0 starting"), std::string::npos) << text.str();
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(options.folder)) ++files;
  EXPECT_EQ(files, 7u);
  EXPECT_FALSE(std::filesystem::exists(options.folder / "vandu.2000-01-01.log"));
  EXPECT_FALSE(std::filesystem::exists(options.folder / "vandu.2000-01-02.log"));
  std::filesystem::remove_all(dir);
}

// The program flushes and then ends without unwinding: every line logged before the flush must
// be in the file when the flush returns, while the sink (and its writer thread) still lives.
TEST(FileLog, AFlushReturnsOnceEveryEarlierLineIsInTheFile) {
  auto dir = std::filesystem::temp_directory_path() / ("vandu-log-flush-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  FileLogOptions options{.folder = dir / "logs"};
  auto sink = open_file_log(options);
  ASSERT_TRUE(sink.has_value()) << sink.error();
  // One timestamp serves the records and the file name looked up below, so both speak of the same
  // day.
  const auto now = std::chrono::system_clock::now();
  constexpr int kLines = 3000;
  for (int round = 1; round <= 3; ++round) {
    for (int n = 0; n < kLines; ++n) {
      (*sink)->write(Record{now, Level::info, "VANDU", "line " + std::to_string(round) + "." + std::to_string(n), {}});
    }
    (*sink)->flush();
    std::ifstream in(options.folder / daily_file_name(options, now));
    std::string line;
    int count = 0;
    while (std::getline(in, line)) ++count;
    // The rounds add to one file, so the expected count grows from 3000 to 6000 to 9000 lines.
    EXPECT_EQ(count, round * kLines) << "after round " << round;
  }
  sink->reset();
  std::filesystem::remove_all(dir);
}

// The open log file is close-on-exec: a program the application starts never holds it.
TEST(FileLog, TheOpenFileIsNotHandedToStartedPrograms) {
  auto dir = std::filesystem::temp_directory_path() / ("vandu-log-exec-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  FileLogOptions options{.folder = dir / "logs"};
  auto sink = open_file_log(options);
  ASSERT_TRUE(sink.has_value()) << sink.error();
  const Record r{std::chrono::system_clock::now(), Level::info, "VANDU", "started", {}};
  (*sink)->write(r);
  (*sink)->flush();
  // The links under /proc/self/fd hold resolved paths, so a temporary folder reached through a
  // symbolic link would not match without canonical.
  const auto today = std::filesystem::canonical(options.folder / daily_file_name(options, r.time));
  int found = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // With an error code, a link that cannot be read gives an empty path instead of an exception;
    // it differs from today's path and is skipped.
    if (std::filesystem::read_symlink(entry.path(), ec) != today) continue;
    ++found;
    const int flags = ::fcntl(std::stoi(entry.path().filename().string()), F_GETFD);
    // The sign is tested first because fcntl reports failure as -1, whose bits would include
    // FD_CLOEXEC.
    EXPECT_TRUE(flags >= 0 && (flags & FD_CLOEXEC) != 0) << entry.path();
  }
  // Without this count the test would pass even if the loop had met no descriptor of the log file.
  EXPECT_EQ(found, 1);
  sink->reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace nuvex::log
