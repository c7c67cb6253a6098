/*
 * Runs the built command-line tool as a child process and reads or writes the state file it
 * resumes from. fetch builds its arguments with tool_args and waits for the run to end, while
 * StateWatch follows a run in progress through inotify. A watch reports renames that happen after
 * its constructor, so it has to exist before the checkpoint a test waits for.
 */
#include "nuvex-engine/tests/transfer/support/fetch_tool.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::engine::transfer::test {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;
namespace launchers = nuvex::testing::launchers;
using records::ResumeState;

fs::path fetch_tool() { return fs::path(VANDU_BINARY_DIR) / "tools/vandu-fetch/vandu-fetch"; }

std::vector<std::string> tool_args(const std::string& url, const fs::path& dir, std::vector<std::string> more) {
  std::vector<std::string> argv = {fetch_tool().string(), "-q", "--proxy", "none", "-d", dir.string()};
  argv.insert(argv.end(), more.begin(), more.end());
  // An empty string would still reach the program as an argument of its own.
  if (!url.empty()) argv.push_back(url);
  return argv;
}

launchers::CommandResult fetch(const std::string& url, const fs::path& dir, std::vector<std::string> more) {
  auto ran = launchers::run_command(tool_args(url, dir, std::move(more)), std::chrono::minutes(3));
  EXPECT_TRUE(ran.has_value()) << ran.error();
  // A run that could not start has failed the check above, and the caller goes on with a default
  // result.
  return ran.value_or(launchers::CommandResult{});
}

// An unreadable file, bad JSON and a tree that is no valid state all give nullopt alike.
std::optional<ResumeState> read_state(const fs::path& path) {
  auto text = fixtures::read_text_file(path);
  if (!text) return std::nullopt;
  auto tree = json::parse(*text);
  if (!tree) return std::nullopt;
  auto state = ResumeState::deserialize(*tree);
  if (!state) return std::nullopt;
  return std::move(*state);
}

// A failed ASSERT leaves this function but not the test that called it.
void write_state(const fs::path& path, const ResumeState& state) {
  auto tree = state.to_value();
  ASSERT_TRUE(tree.has_value());
  ASSERT_TRUE(fixtures::write_text_file(path, json::to_pretty_text(*tree)).has_value());
}

// Segments 0 to 100 and 500 to 650 (start to pos) give 250. The subtraction is unsigned, so pos
// must not lie below start.
std::uint64_t confirmed(const ResumeState& state) {
  std::uint64_t sum = 0;
  for (const auto& s : state.segments) sum += s.pos - s.start;
  return sum;
}

// The folder is watched, not the file: a rename puts a new inode under the name, and a watch on
// the old file would stay with the old inode.
StateWatch::StateWatch(const fs::path& state) : name_(state.filename().string()) {
  fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  EXPECT_GE(fd_, 0);
  EXPECT_GE(::inotify_add_watch(fd_, state.parent_path().c_str(), IN_MOVED_TO), 0);
}

StateWatch::~StateWatch() { ::close(fd_); }

bool StateWatch::next(std::chrono::milliseconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (true) {
    alignas(inotify_event) char buffer[4096];
    // The descriptor is non-blocking, so the loop ends once the queue is empty instead of hanging
    // there.
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && name_ == event->name) seen_ = true;
        // Events vary in length: the header is followed by len bytes of padded name.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    // Renames drained together count as one signal. The flag is tested before the deadline, so a
    // checkpoint already queued is reported even with a bound of zero.
    if (seen_) {
      seen_ = false;
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left.count()));
  }
}

}  // namespace nuvex::engine::transfer::test
