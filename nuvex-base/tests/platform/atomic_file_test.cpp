/*
 * Checks that a file is replaced as a whole or not at all, first against the real file system and
 * then with one system call made to fail. The plain tests call write_file_atomic and look at
 * content, mode, inode and the names left in the folder. The step tests call
 * detail::write_file_atomic_with with a table of calls that counts each kind and fails the one
 * chosen in g_fault. That choice and the counters are globals, so they must be set before the
 * write in each case.
 */
#include "nuvex-base/platform/atomic_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nuvex-base/platform/detail/atomic_file_with.hpp"

namespace nuvex::platform {
namespace {

namespace fs = std::filesystem;

// Gives an empty string for a file that cannot be opened, so a missing file shows up as a content
// mismatch.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sorted because a directory iterator promises no order. Comparing the whole list also catches
// temporary files whose names the test cannot know.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Gives each test an empty folder. SetUp clears it as well as TearDown, since a killed run may
// have left one under the same process id.
class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("vandu-atomic-file-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(AtomicFile, WritesAtTheModeAndLeavesNoTemporaryFile) {
  const auto target = root / "ipc.json";
  ASSERT_TRUE(write_file_atomic(target, std::string_view("first"), 0600));
  ASSERT_TRUE(write_file_atomic(target, std::string_view("second, longer"), 0600));
  EXPECT_EQ(read_text(target), "second, longer");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600U);
  EXPECT_EQ(names_in(root), std::vector<std::string>{"ipc.json"});
}

// The stale file starts at 0644 while 0600 is asked for. Reusing it by truncation would keep 0644
// and carry that mode to the target with the rename.
TEST_F(AtomicFile, FixedTemporaryNameIsUsedAndAStaleOneReplaced) {
  const auto target = root / "ipc.json";
  std::ofstream(root / "ipc.json.tmp") << "stale from a killed run";
  ASSERT_EQ(::chmod((root / "ipc.json.tmp").c_str(), 0644), 0);
  ASSERT_TRUE(write_file_atomic(target, std::string_view("{}"), 0600, {.temp_path = root / "ipc.json.tmp"}));
  EXPECT_EQ(read_text(target), "{}");
  EXPECT_EQ(names_in(root), std::vector<std::string>{"ipc.json"});
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600U) << "the stale sibling's mode was kept";
}

// The two files are compared with each other, not with a fixed number, so the test holds under any
// umask: with 022, for example, both become 0644.
TEST_F(AtomicFile, AFreshFixedTemporaryFileGetsTheModeLessTheUmaskLikeAUniqueOne) {
  ASSERT_TRUE(write_file_atomic(root / "a", std::string_view("a"), 0666, {.temp_path = root / "a.tmp"}));
  ASSERT_TRUE(write_file_atomic(root / "b", std::string_view("b"), 0666));
  struct stat fixed {};
  struct stat unique {};
  ASSERT_EQ(::stat((root / "a").c_str(), &fixed), 0);
  ASSERT_EQ(::stat((root / "b").c_str(), &unique), 0);
  EXPECT_EQ(fixed.st_mode & 07777, unique.st_mode & 07777);
}

TEST_F(AtomicFile, UnchangedContentIsNotWrittenAgain) {
  const auto target = root / "state.json";
  ASSERT_EQ(write_file_atomic(target, std::string_view("same"), 0600, {.skip_unchanged = true}),
            AtomicWriteResult::written);
  struct stat before {};
  ASSERT_EQ(::stat(target.c_str(), &before), 0);
  EXPECT_EQ(write_file_atomic(target, std::string_view("same"), 0600, {.skip_unchanged = true}),
            AtomicWriteResult::unchanged);
  struct stat after {};
  ASSERT_EQ(::stat(target.c_str(), &after), 0);
  // Replacing by rename would bring in a new file with another inode number, since the old file
  // still holds its own while the temporary one exists. An equal number therefore shows that
  // nothing was renamed over the target.
  EXPECT_EQ(before.st_ino, after.st_ino) << "the file was replaced";
  EXPECT_EQ(write_file_atomic(target, std::string_view("same!"), 0600, {.skip_unchanged = true}),
            AtomicWriteResult::written);
  EXPECT_EQ(read_text(target), "same!");
}

// Opening through the link would overwrite the victim file. The write must stop at the create step
// instead, with both the target and the victim as they were.
TEST_F(AtomicFile, ALinkAtTheTemporaryNameIsNeverFollowed) {
  const auto target = root / "ipc.json";
  std::ofstream(target) << "old";
  std::ofstream(root / "victim") << "precious";
  fs::create_symlink(root / "victim", root / "ipc.json.tmp");
  auto linked = write_file_atomic(target, std::string_view("new"), 0600, {.temp_path = root / "ipc.json.tmp"});
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().step, AtomicWriteStep::create);
  EXPECT_EQ(read_text(target), "old");
  EXPECT_EQ(read_text(root / "victim"), "precious");
}

// A table of system calls in which the n-th call of one kind fails with EIO.
enum class Call { open, write, fsync, close, rename };
struct Fault {
  Call call;
  int nth;  // 1 = the first call of that kind
};
// The zero value switches faults off: counts start at 1, so an nth of 0 matches no call.
Fault g_fault{};
// One counter for each Call value, indexed by its number; a new kind of call needs a larger array.
int g_counts[5]{};

// Counts the call whether or not it fails. With the fault {open, 2}, the first open gives n = 1
// and goes through, and the second gives n = 2, sets errno to EIO and is reported as failed.
bool fails(Call call) {
  const int n = ++g_counts[static_cast<int>(call)];
  if (call != g_fault.call || n != g_fault.nth) return false;
  errno = EIO;
  return true;
}

// The lambdas capture nothing and reach the fault through the globals. A failed call other than
// close does not touch the system at all, and unlink has no fault, so the removal of the temporary
// file really happens.
const detail::FileCalls& failing_calls() {
  static const detail::FileCalls calls{
      .open = [](const char* p, int f, mode_t m) { return fails(Call::open) ? -1 : detail::system_file_calls().open(p, f, m); },
      .write = [](int fd, const void* d, std::size_t n) -> ssize_t {
        return fails(Call::write) ? -1 : detail::system_file_calls().write(fd, d, n);
      },
      .fsync = [](int fd) { return fails(Call::fsync) ? -1 : detail::system_file_calls().fsync(fd); },
      .close = [](int fd) {
        // The descriptor is really closed before the fault is reported, so a failing case leaks
        // none. Calling fails afterwards also keeps a real close from changing the errno it sets.
        const int closed = detail::system_file_calls().close(fd);
        return fails(Call::close) ? -1 : closed;
      },
      .rename = [](const char* a, const char* b) { return fails(Call::rename) ? -1 : detail::system_file_calls().rename(a, b); },
      .unlink = [](const char* p) { return detail::system_file_calls().unlink(p); },
  };
  return calls;
}

struct StepCase {
  Fault fault;
  AtomicWriteStep step;
  bool replaced;  // the rename happened before the failure
};

// Names are picked by position, so this list must keep the order and length of the cases in
// INSTANTIATE_TEST_SUITE_P below.
std::string step_case_name(const ::testing::TestParamInfo<StepCase>& info) {
  static const char* const names[] = {"Create", "Write", "Flush", "Close", "Rename", "OpenFolder", "FlushFolder"};
  return names[info.index];
}

class AtomicFileStep : public AtomicFile, public ::testing::WithParamInterface<StepCase> {};

TEST_P(AtomicFileStep, FailedStepIsNamedAndTheOldFileKept) {
  const auto [fault, step, replaced] = GetParam();
  const auto target = root / "settings.json";
  std::ofstream(target) << "old content";
  g_fault = fault;
  // The counts left by an earlier case would shift which call is the n-th.
  std::fill(std::begin(g_counts), std::end(g_counts), 0);

  const std::string_view text = "new content";
  auto written = detail::write_file_atomic_with(failing_calls(), target, std::as_bytes(std::span(text)), 0600, {});
  // Cleared before the first assertion, because a failing ASSERT leaves the test at once and would
  // leave the fault set.
  g_fault = {};
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().step, step);
  EXPECT_EQ(written.error().code, std::errc::io_error);
  const std::string message = written.error().message();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(message.rfind("cannot " + std::string(step_name(step)) + " ", 0), 0U) << message;
  // A failure to flush the folder names the folder; the other steps name the target file.
  EXPECT_NE(message.find(step == AtomicWriteStep::flush_folder ? root.string() : target.string()), std::string::npos)
      << message;
  EXPECT_EQ(read_text(target), replaced ? "new content" : "old content");
  EXPECT_EQ(names_in(root), std::vector<std::string>{"settings.json"}) << "the temporary file is removed";
}

// The first open and fsync belong to the temporary file, the second ones to its folder. The folder
// is flushed after the rename, so the last two cases report an error although the new content is
// already in place.
INSTANTIATE_TEST_SUITE_P(EachStep, AtomicFileStep,
                         ::testing::Values(StepCase{{Call::open, 1}, AtomicWriteStep::create, false},
                                           StepCase{{Call::write, 1}, AtomicWriteStep::write, false},
                                           StepCase{{Call::fsync, 1}, AtomicWriteStep::flush, false},
                                           StepCase{{Call::close, 1}, AtomicWriteStep::close, false},
                                           StepCase{{Call::rename, 1}, AtomicWriteStep::rename, false},
                                           StepCase{{Call::open, 2}, AtomicWriteStep::flush_folder, true},
                                           StepCase{{Call::fsync, 2}, AtomicWriteStep::flush_folder, true}),
                         step_case_name);

}  // namespace
}  // namespace nuvex::platform
