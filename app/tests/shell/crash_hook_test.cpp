/*
 * Kills a child process with the crash hook installed and checks the report in two places: the
 * child's stderr, matched by EXPECT_EXIT, and the log file, read back by the parent. The parent
 * makes the temp folder first, so the log outlives the child. Both tests also check the signal
 * that ended the child, since the hook must report a death and not prevent it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "app/shell/crash_hook.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::shell {
namespace {

std::string read_crash_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs in the child. Should death return, the exit code 0 fails the KilledBySignal check instead
// of passing for a crash.
[[noreturn]] void die_hooked(const std::filesystem::path& log, void (*death)()) {
  install_crash_hook(::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600));
  death();
  std::_Exit(0);
}

TEST(CrashHook, AFatalSignalIsReportedWithABacktraceAndStillKills) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child writes to the parent's folder
  auto dir = nuvex::testing::fixtures::TempDir::create("crash").value();
  auto log = dir.path() / "vandu.log";
  EXPECT_EXIT(die_hooked(log, [] { ::raise(SIGSEGV); }), ::testing::KilledBySignal(SIGSEGV),
              "panic: signal SIGSEGV \\(invalid memory access\\)");
  std::string text = read_crash_file(log);
  EXPECT_NE(text.find("panic: signal SIGSEGV (invalid memory access)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("app-shell-unit-tests"), std::string::npos) << "a backtrace names the program's frames:\n" << text;
}

TEST(CrashHook, AnExceptionNobodyCaughtIsReportedOnceThenAborts) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child writes to the parent's folder
  auto dir = nuvex::testing::fixtures::TempDir::create("crash").value();
  auto log = dir.path() / "vandu.log";
  // The throw is on a thread of its own because the death test macro catches exceptions that leave
  // its statement; one that leaves a thread's function goes to std::terminate.
  EXPECT_EXIT(die_hooked(log, [] { std::thread([] { throw std::runtime_error("boom"); }).join(); }),
              ::testing::KilledBySignal(SIGABRT), "panic: terminate called: boom");
  std::string text = read_crash_file(log);
  EXPECT_NE(text.find("panic: terminate called: boom\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("SIGABRT"), std::string::npos) << "the abort that follows is not a second report";
}

}  // namespace
}  // namespace nuvex::app::shell
