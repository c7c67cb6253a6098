// The program as a user starts it: a child process on the test's display, its data folder a
// fresh temporary folder, its pages the tests' minimal page.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-base/log/file_sink.hpp"
#include "support/stand_in_panel.hpp"
#include "support/x_windows.hpp"
#include "testing/fixtures/temp_dir.hpp"

// Each test spawns the program as a child process and watches it from outside, through its log,
// the files it leaves, the X window tree, its error output and its exit code. Program owns the
// child from spawn to reaping, and poll_until does the waiting. Most runs follow one order: start,
// wait for a sign that the program is far enough along, signal it, then collect the exit code with
// wait_exit. The last two tests send no signal, since there the start itself has to fail.
extern char** environ;

namespace nuvex::app {
namespace {

using nuvex::testing::fixtures::TempDir;
using nuvex::app::testing::main_window_state;
using nuvex::app::testing::StandInPanel;

using nuvex::testing::fixtures::text_or_empty;

// Polls an outside condition (a file, the X server's window list) until it holds, for at most
// `limit`; whether it held.
bool poll_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(90)) {
  // The steady clock keeps the limit right when the system time is changed. The condition is
  // tested before the clock, so it runs at least once even with a zero limit, and one that comes
  // true during the last sleep still counts.
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// One run of the program.
class Program {
 public:
  Program(const TempDir& dir, const std::filesystem::path& data_dir, std::vector<std::string> args)
      : stderr_path_(dir.path() / "stderr.txt") {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
      // The inherited entry is dropped before the test's own is added, so the child sees exactly
      // one value for the data folder.
      if (std::string_view(*e).starts_with("NUVEX_DATA_DIR=")) continue;
      env_text.emplace_back(*e);
    }
    env_text.push_back("NUVEX_DATA_DIR=" + data_dir.string());
    args.insert(args.begin(), VANDU_PROGRAM);
    // The pointers lead into the strings of `args`, and further down into those of `env_text`.
    // Both vectors must be complete by then, because a later insertion could move the strings and
    // leave the pointers dangling.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_TRUNC gives each run an empty file, which matters where two runs share one temporary
    // folder, as in the restart test.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawn returns the error number itself, so 0 is the only success. An ASSERT cannot be
    // used here, because it returns from the function and a constructor does not allow that.
    EXPECT_EQ(posix_spawn(&pid_, VANDU_PROGRAM, &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() {
    // This ends a child whose test stopped early at an ASSERT. `pid_` starts as -1, and kill with
    // -1 would signal every process the user may signal, hence the test for a positive value.
    if (pid_ > 0 && !exit_code_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // The exit code once the program has ended (bounded wait); none when it did not end in time or
  // died of a signal.
  std::optional<int> wait_exit(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the child runs and its pid once it has ended, which also
    // reaps it. Call wait_exit once per run: after the reaping there is no child left to find.
    bool ended = poll_until([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
    if (!ended || !WIFEXITED(status)) return std::nullopt;
    exit_code_ = WEXITSTATUS(status);
    return exit_code_;
  }
  void signal(int sig) { ::kill(pid_, sig); }
  std::string standard_error() const { return text_or_empty(stderr_path_); }

 private:
  pid_t pid_ = -1;
  std::filesystem::path stderr_path_;
  // Also the mark that the child has been reaped, which keeps the destructor from killing it.
  std::optional<int> exit_code_;
};

std::filesystem::path todays_log(const std::filesystem::path& data_dir) {
  log::FileLogOptions options{.folder = data_dir / "logs"};
  return options.folder / log::daily_file_name(options, std::chrono::system_clock::now());
}

const std::string kPages = VANDU_SOURCE_DIR "/app/tests/page";

TEST(Program, StartsLogsShowsTheMainWindowAndExitsZeroOnEachQuitSignal) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir = TempDir::create("program").value();
    auto data = dir.path() / "data";
    Program program(dir, data, {"--pages", kPages});
    auto log_file = todays_log(data);
    ASSERT_TRUE(poll_until([&] { return text_or_empty(log_file).find("VANDU: VANDU 1.0.9 starting") != std::string::npos; }))
        << text_or_empty(log_file) << program.standard_error();
    // The test page never shows its window: the show check does, 1.5 s after setup.
    ASSERT_TRUE(poll_until([] { return main_window_state() == "IsViewable"; })) << program.standard_error();
    // Waiting for ipc.json here is what gives the check after the exit its meaning: the file was
    // there and has gone, rather than never having been written.
    ASSERT_TRUE(poll_until([&] { return std::filesystem::exists(data / "ipc.json"); })) << program.standard_error();
    program.signal(sig);
    EXPECT_EQ(program.wait_exit(), 0) << program.standard_error();
    EXPECT_NE(text_or_empty(log_file).find("VANDU: exiting"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(data / "nuvex.db"));
    // The Core's shutdown ran: its endpoint step removed ipc.json.
    EXPECT_FALSE(std::filesystem::exists(data / "ipc.json"));
  }
}

TEST(Program, WithoutAPanelForTheTrayABackgroundStartShowsTheMainWindow) {
  TempDir dir = TempDir::create("program").value();
  auto data = dir.path() / "data";
  Program program(dir, data, {"--pages", kPages, "--background"});
  ASSERT_TRUE(poll_until([] { return main_window_state() == "IsViewable"; })) << program.standard_error();
  EXPECT_NE(text_or_empty(todays_log(data)).find("no panel shows tray icons"), std::string::npos);
  program.signal(SIGTERM);
  EXPECT_EQ(program.wait_exit(), 0) << program.standard_error();
}

TEST(Program, ABackgroundStartKeepsTheMainWindowHidden) {
  // Declared before the Program, so the panel is on the bus before the child starts and is
  // destroyed only after it.
  StandInPanel panel;
  TempDir dir = TempDir::create("program").value();
  auto data = dir.path() / "data";
  Program program(dir, data, {"--pages", kPages, "--background"});
  auto log_file = todays_log(data);
  // The log line must come first. Without it, a window that is not viewable could just mean that
  // the program has not got that far.
  ASSERT_TRUE(poll_until([&] { return text_or_empty(log_file).find("VANDU: main window starts hidden") != std::string::npos; }))
      << text_or_empty(log_file) << program.standard_error();
  EXPECT_NE(main_window_state(), "IsViewable") << "never mapped (a hidden GTK window has no X window yet)";
  program.signal(SIGTERM);
  EXPECT_EQ(program.wait_exit(), 0) << program.standard_error();
}

TEST(Program, ABackgroundStartReleasesTheHiddenMainWindowAfterTheDelay) {
  StandInPanel panel;
  TempDir dir = TempDir::create("program").value();
  auto data = dir.path() / "data";
  Program program(dir, data, {"--pages", kPages, "--background", "--main-release-delay-ms", "300"});
  auto log_file = todays_log(data);
  ASSERT_TRUE(poll_until([&] {
    return text_or_empty(log_file).find("closed the hidden main window to free its memory") != std::string::npos;
  })) << text_or_empty(log_file) << program.standard_error();
  program.signal(SIGTERM);
  EXPECT_EQ(program.wait_exit(), 0) << program.standard_error();
}

TEST(Program, TheMainWindowsStateIsSavedAtExitAndSurvivesARestart) {
  TempDir dir = TempDir::create("program").value();
  auto data = dir.path() / "data";
  auto config = dir.path() / "config";
  const char* before = std::getenv("XDG_CONFIG_HOME");
  // Copied into a string, since the pointer from getenv may not outlive the setenv that follows.
  // The new value must be set before a Program is built, because its constructor copies the
  // environment.
  std::optional<std::string> saved_env = before ? std::optional<std::string>(before) : std::nullopt;
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  auto state = config / "Vandu" / ".window-state.json";
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Program program(dir, data, {"--pages", kPages});
    ASSERT_TRUE(poll_until([] { return main_window_state() == "IsViewable"; })) << program.standard_error();
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait_exit(), 0) << program.standard_error();
    std::string text = text_or_empty(state);
    EXPECT_NE(text.find("\"main\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\"mini\""), std::string::npos) << text;
  }
  if (saved_env) {
    ::setenv("XDG_CONFIG_HOME", saved_env->c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

TEST(Program, ADataFolderBeneathAFileEndsTheStartWithTheCause) {
  TempDir dir = TempDir::create("program").value();
  // The temporary stream closes at the end of this statement, so the file exists before the
  // program starts. No folder can be created beneath a regular file.
  std::ofstream(dir.path() / "file") << "x";
  Program program(dir, dir.path() / "file" / "data", {"--pages", kPages});
  EXPECT_EQ(program.wait_exit(), 101);
  std::string text = program.standard_error();
  EXPECT_NE(text.find("error while building VANDU: VANDU failed to start: create data dir: "), std::string::npos) << text;
  EXPECT_EQ(main_window_state(), "") << "no window was left";
}

TEST(Program, PagesThatCannotBeLoadedEndTheStart) {
  TempDir dir = TempDir::create("program").value();
  Program program(dir, dir.path() / "data", {"--pages", (dir.path() / "no-pages").string()});
  EXPECT_EQ(program.wait_exit(), 101);
  EXPECT_NE(program.standard_error().find("vandu: cannot load the pages: "), std::string::npos) << program.standard_error();
}

}  // namespace
}  // namespace nuvex::app
