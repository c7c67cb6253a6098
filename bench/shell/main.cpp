// The memory of the desktop program and its web processes with the main window hidden (loaded,
// before its release), after the hidden window's release, and shown again by a second launch:
// the resident size of the program and of every process under it, as ps would add them up.
//   testing/gui/run-gui-test build/default/bench/shell/bench-shell-memory [rounds] [release-ms]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-base/log/file_sink.hpp"
#include "support/stand_in_panel.hpp"
#include "support/x_windows.hpp"

// Starts the program hidden with a data folder of its own, follows its progress through its log
// file, and sums resident memory from /proc at three moments in each round. The phases must run in
// order, because the release is awaited in the log of the same process that started hidden, and
// the second launch has to find that process still running. Totals are collected per phase over
// the rounds and end as medians.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that cannot be opened reads as an empty string. The log can therefore be polled before it
// exists, and a process that ends during a scan does no harm.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The condition is tested before the deadline, so something already true returns at once, even
// with a limit of zero.
bool poll_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 120s) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// Returns the child's pid, or -1 when it cannot be started. The caller has to wait for the child.
pid_t spawn(std::vector<std::string> args, const fs::path& data) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    // The inherited setting is dropped so that the environment holds a single entry for the data
    // folder, the one added below.
    if (!std::string_view(*e).starts_with("NUVEX_DATA_DIR=")) env_text.emplace_back(*e);
  }
  env_text.push_back("NUVEX_DATA_DIR=" + data.string());
  args.insert(args.begin(), VANDU_PROGRAM);
  std::vector<char*> argv, envp;
  // These pointers refer into the strings themselves, so both string lists must be complete before
  // this point; a later insertion could move them.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, VANDU_PROGRAM, nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

struct Proc {
  pid_t parent = 0;
  std::string name;
  long rss_kib = 0;
};

// Takes one pass over /proc, so the result is not an atomic snapshot. A process that vanishes
// before its status is read stays in the map with parent 0 and no memory, and so is not counted
// under the program.
std::map<pid_t, Proc> processes() {
  std::map<pid_t, Proc> out;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string id = entry.path().filename().string();
    // Only names made entirely of digits are processes; entries such as "self" or "meminfo" are
    // skipped.
    if (id.find_first_not_of("0123456789") != std::string::npos) continue;
    std::istringstream status(read_all(entry.path() / "status"));
    Proc p;
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("Name:")) p.name = line.substr(line.find_first_not_of(" \t", 5));
      if (line.starts_with("PPid:")) p.parent = std::atoi(line.c_str() + 5);
      if (line.starts_with("VmRSS:")) p.rss_kib = std::atol(line.c_str() + 6);
    }
    out[std::atoi(id.c_str())] = p;
  }
  return out;
}

// The program's own resident size, and each process beneath it by kind.
struct Figures {
  long program_kib = 0;
  long web_kib = 0;
  int web_processes = 0;
  long other_kib = 0;
  long total() const { return program_kib + web_kib + other_kib; }
};

// Walks the tree from the root with a stack of pids whose children are still to be found.
// Grandchildren count too: if 100 starts 101 and 101 starts 102, both are added to the figures of
// 100. Each process has one parent, so none is added twice.
Figures measure(pid_t root) {
  auto all = processes();
  Figures f;
  f.program_kib = all[root].rss_kib;
  std::vector<pid_t> open{root};
  while (!open.empty()) {
    pid_t at = open.back();
    open.pop_back();
    for (const auto& [pid, p] : all) {
      if (p.parent != at) continue;
      open.push_back(pid);
      // The kernel cuts the name in the status file to 15 characters, hence the missing end of the
      // word; the full name would never match.
      if (p.name.starts_with("WebKitWebProces")) {
        f.web_kib += p.rss_kib;
        ++f.web_processes;
      } else {
        f.other_kib += p.rss_kib;
      }
    }
  }
  return f;
}

fs::path todays_log(const fs::path& data) {
  nuvex::log::FileLogOptions options{.folder = data / "logs"};
  return options.folder / nuvex::log::daily_file_name(options, std::chrono::system_clock::now());
}

void print(const char* phase, const Figures& f) {
  std::printf("%-9s program %6.1f MiB  web %6.1f MiB (%d)  other %6.1f MiB  total %6.1f MiB\n", phase,
              f.program_kib / 1024.0, f.web_kib / 1024.0, f.web_processes, f.other_kib / 1024.0, f.total() / 1024.0);
  // Flushed so that each line appears at once even when the output goes to a pipe.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  const int release_ms = argc > 2 ? std::atoi(argv[2]) : 20000;
  nuvex::app::testing::StandInPanel panel;  // a tray, so that a background start stays hidden
  std::map<std::string, std::vector<long>> totals;
  for (int round = 1; round <= rounds; ++round) {
    // The pid and the round number give each start a folder of its own, so log lines of an earlier
    // round cannot satisfy the polls below.
    const fs::path data = fs::temp_directory_path() / ("vandu-memory-" + std::to_string(::getpid()) + "-" + std::to_string(round));
    fs::remove_all(data);
    pid_t program = spawn({"--background", "--main-release-delay-ms", std::to_string(release_ms)}, data);
    const fs::path log = todays_log(data);
    // A failed spawn is caught first, which avoids polling two minutes for a log that nobody
    // writes.
    if (program < 0 || !poll_until([&] { return read_all(log).find("main window starts hidden") != std::string::npos; })) {
      std::fprintf(stderr, "the program did not start hidden\n");
      return 1;
    }
    // A settled page: well after its load, before the release.
    std::this_thread::sleep_for(std::chrono::milliseconds(release_ms / 2));
    Figures hidden = measure(program);
    if (!poll_until([&] { return read_all(log).find("closed the hidden main window to free its memory") != std::string::npos; })) {
      std::fprintf(stderr, "the hidden main window was not released\n");
      return 1;
    }
    // The log line reports the closing of the window; the pause leaves time for processes to exit
    // before they are counted.
    std::this_thread::sleep_for(3s);
    Figures released = measure(program);
    // The second launch gets the same data folder and is expected to exit by itself, since it is
    // waited for here. The window is then measured under the first program, not under this pid.
    pid_t second = spawn({}, data);
    int status = 0;
    if (second > 0) ::waitpid(second, &status, 0);
    if (!poll_until([] { return nuvex::app::testing::main_window_state() == "IsViewable"; })) {
      std::fprintf(stderr, "the second launch did not show the main window\n");
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(release_ms / 2));
    Figures shown = measure(program);
    std::printf("round %d\n", round);
    print("hidden", hidden);
    print("released", released);
    print("shown", shown);
    totals["hidden"].push_back(hidden.total());
    totals["released"].push_back(released.total());
    totals["shown"].push_back(shown.total());
    ::kill(program, SIGTERM);
    ::waitpid(program, &status, 0);
    fs::remove_all(data);
  }
  std::printf("median totals:");
  for (const char* phase : {"hidden", "released", "shown"}) {
    auto& v = totals[phase];
    // Sorted in place, since the order of rounds no longer matters. Three rounds give the middle
    // value, four the third smallest; the totals are in KiB until divided here.
    std::sort(v.begin(), v.end());
    std::printf("  %s %.1f MiB", phase, v[v.size() / 2] / 1024.0);
  }
  std::printf("\n");
  return 0;
}
