#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "nuvex-base/platform/folder_lock.hpp"
#include "testing/fixtures/temp_dir.hpp"

extern char** environ;

namespace nuvex::platform {
namespace {

using testing::fixtures::TempDir;

TEST(FolderLock, OneHolderAtATimeAndTheRefusedOneNamesIt) {
  auto dir = TempDir::create("folder-lock");
  ASSERT_TRUE(dir) << dir.error();
  const auto file = *dir / "nuvex.lock";

  auto first = FolderLock::take(file);
  ASSERT_TRUE(first) << first.error().text;
  EXPECT_TRUE(first->held());
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A second taker, even in the same process, is refused while the first holds it.
  auto second = FolderLock::take(file);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().why, FolderLock::Why::held_elsewhere);
  EXPECT_EQ(second.error().text, "process " + std::to_string(getpid()));

  // Moving keeps the hold; only the last owner's end lets go.
  FolderLock moved = std::move(*first);
  EXPECT_FALSE(FolderLock::take(file));
  moved = FolderLock();
  auto third = FolderLock::take(file);
  EXPECT_TRUE(third) << third.error().text;
}

TEST(FolderLock, AnotherProcessHoldsItUntilItIsKilled) {
  auto dir = TempDir::create("folder-lock");
  ASSERT_TRUE(dir) << dir.error();
  const std::string file = (*dir / "nuvex.lock").string();

  // util-linux's flock(1) holds the same kind of lock, writes nothing into the file and then says
  // so on the pipe (--close: flock alone holds it, not its command).
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  const char* argv[] = {"flock", "--close", file.c_str(), "sh", "-c", "echo held; exec sleep 60", nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);  // its own group: flock and its command
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "flock", &actions, &attributes, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(pipe_fds[1]);
  ASSERT_EQ(spawned, 0);
  char said[8] = {};
  const ssize_t n = read(pipe_fds[0], said, sizeof said - 1);  // ends at the line or at the child's end
  close(pipe_fds[0]);
  ASSERT_EQ(std::string(said, n > 0 ? static_cast<std::size_t>(n) : 0), "held\n");

  auto refused = FolderLock::take(file);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().why, FolderLock::Why::held_elsewhere);
  EXPECT_EQ(refused.error().text, "another process");

  // However the holders end, the system lets go of their lock.
  ASSERT_EQ(kill(-child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  auto after = FolderLock::take(file);
  EXPECT_TRUE(after) << after.error().text;
}

TEST(FolderLock, AFileThatCannotBeOpenedIsAnErrorNotAHolder) {
  auto refused = FolderLock::take("/nonexistent-folder-of-vandu/nuvex.lock");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().why, FolderLock::Why::failed);
  EXPECT_EQ(refused.error().text, "cannot lock /nonexistent-folder-of-vandu/nuvex.lock: No such file or directory");
}

}  // namespace
}  // namespace nuvex::platform
