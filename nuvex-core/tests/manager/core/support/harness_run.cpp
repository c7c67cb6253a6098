#include "support/harness_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

namespace nuvex::core::manager::core::testing {

namespace fs = std::filesystem;
namespace launchers = nuvex::testing::launchers;

fs::path core_harness_path() {
  return fs::path(VANDU_BINARY_DIR) / "tools" / "vandu-core-harness" / "vandu-core-harness";
}

namespace {

std::string quoted_argument(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// The text of `path` from byte `from` on.
std::string text_from(const fs::path& path, std::size_t from) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from));
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether `fd` (a pidfd) is readable now, which it is once its process has ended.
bool readable_now(int fd) {
  if (fd < 0) return false;
  pollfd polled{fd, POLLIN, 0};
  return ::poll(&polled, 1, 0) > 0 && (polled.revents & POLLIN) != 0;
}

// Reads what the inotify descriptor has queued, so the next poll waits for a new write.
void drain(int fd) {
  std::array<char, 4096> events{};
  while (::read(fd, events.data(), events.size()) > 0) {
  }
}

}  // namespace

HarnessRun::HarnessRun(const fs::path& work, int round, const std::vector<std::string>& extra_args)
    : out_(work / ("out-" + std::to_string(round) + ".log")) {
  const fs::path fifo = work / ("in-" + std::to_string(round));
  if (mkfifo(fifo.c_str(), 0600) != 0) return;
  commands_ = open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // does not wait for the reader
  std::string script = "XDG_STATE_HOME=" + quoted_argument((work / "state").string()) + " exec " +
                       quoted_argument(core_harness_path().string()) + " --data-dir " +
                       quoted_argument((work / "data").string()) + " --download-dir " +
                       quoted_argument((work / "dl").string());
  for (const std::string& arg : extra_args) script += " " + quoted_argument(arg);
  script += " < " + quoted_argument(fifo.string());
  // The output file is made first, so its writes are watched from the child's first line on (the
  // child's own open truncates the same file).
  (void)std::ofstream(out_, std::ios::binary | std::ios::trunc);
  written_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (written_ >= 0 && inotify_add_watch(written_, out_.c_str(), IN_MODIFY) < 0) {
    close(written_);
    written_ = -1;
  }
  auto spawned = launchers::ChildProcess::spawn(
      {{"/bin/sh", "-c", script}, out_, work / ("err-" + std::to_string(round) + ".log"), {}});
  if (!spawned) return;
  child_.emplace(std::move(*spawned));
  // The shell execs the harness, so the pid stays the harness's.
  ended_ = static_cast<int>(::syscall(SYS_pidfd_open, child_->pid(), 0));
}

HarnessRun::~HarnessRun() {
  if (commands_ >= 0) close(commands_);
  if (written_ >= 0) close(written_);
  if (ended_ >= 0) close(ended_);
}

bool HarnessRun::send(const std::string& line) const {
  const std::string text = line + "\n";
  return write(commands_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

std::optional<std::string> HarnessRun::next_line(const std::function<bool(std::string_view)>& accept,
                                                 std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (true) {
    // Whether the child has ended is asked before its file is read, so its last lines are seen.
    const bool ended = readable_now(ended_);
    const std::string text = text_from(out_, taken_);
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
      std::string_view line(text.data() + start, end - start);
      start = end + 1;
      if (accept(line)) {
        taken_ += start;
        return std::string(line);
      }
    }
    if (ended || !wait_for_output(deadline)) return std::nullopt;
  }
}

bool HarnessRun::until(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (true) {
    const bool ended = readable_now(ended_);
    if (done()) return true;
    if (ended || !wait_for_output(deadline)) return done();
  }
}

bool HarnessRun::wait_for_output(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  // Woken by a write to the file or by the child's end; without inotify, short looks.
  std::array<pollfd, 2> fds{pollfd{written_, POLLIN, 0}, pollfd{ended_, POLLIN, 0}};
  const auto timeout = written_ >= 0 ? left : std::min(left, std::chrono::milliseconds(10));
  (void)::poll(fds.data(), fds.size(), static_cast<int>(timeout.count()));
  if (written_ >= 0) drain(written_);
  return true;
}

std::optional<std::string> HarnessRun::reply(const std::string& command, std::chrono::milliseconds bound) {
  const std::string tag = "{\"reply\":\"" + command + "\"";
  return next_line([&](std::string_view line) { return line.starts_with(tag); }, bound);
}

std::optional<std::string> HarnessRun::ask(const std::string& command, std::chrono::milliseconds bound) {
  if (!send(command)) return std::nullopt;
  return reply(command.substr(0, command.find(' ')), bound);
}

std::optional<int> HarnessRun::kill_now() {
  if (!child_) return std::nullopt;
  if (::kill(child_->pid(), SIGKILL) != 0) return std::nullopt;
  return child_->wait(std::chrono::seconds(30));
}

std::optional<int> HarnessRun::quit() {
  if (!child_) return std::nullopt;
  (void)send("quit");
  return child_->wait(std::chrono::seconds(30));
}

std::optional<std::string> text_key(std::string_view line, std::string_view key) {
  const std::string tag = "\"" + std::string(key) + "\":\"";
  const std::size_t at = line.find(tag);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t from = at + tag.size();
  const std::size_t to = line.find('"', from);
  if (to == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(from, to - from));
}

}  // namespace nuvex::core::manager::core::testing
