#include "nuvex-native-host/host/start_app.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::native_host::host {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fixtures::eventually;
using nuvex::testing::fixtures::read_text_file;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::write_text_file;

TEST(StartApp, RunsTheProgramInItsFolderWithBackgroundAndNoInheritedPipe) {
  auto dir = *TempDir::create("start-app");
  fs::create_directories(dir / "app");
  auto program = dir / "app" / "vandu";
  ASSERT_TRUE(write_text_file(program,
                              "#!/bin/sh\n"
                              "echo \"$1 $#\" > started.tmp && pwd >> started.tmp && mv started.tmp started\n"
                              // Until released, or until its folder has gone (a test that ended early).
                              "while [ ! -e release ] && [ -e started ]; do sleep 0.02; done\n"
                              "[ -e release ] && : > ended\n"));
  fs::permissions(program, fs::perms::owner_all);
  int browser_pipe[2];
  ASSERT_EQ(::pipe(browser_pipe), 0);  // inheritable, as the browser's pipes are

  auto started = start_app(program);
  ASSERT_TRUE(started) << started.error();
  ASSERT_TRUE(eventually([&] { return fs::exists(dir / "app" / "started"); }));
  EXPECT_EQ(*read_text_file(dir / "app" / "started"), "--background 1\n" + (dir / "app").native() + "\n");

  ::close(browser_pipe[1]);
  pollfd readable{browser_pipe[0], POLLIN, 0};
  ASSERT_EQ(::poll(&readable, 1, 5000), 1);
  char byte;
  EXPECT_EQ(::read(browser_pipe[0], &byte, 1), 0) << "the running program holds no end of the pipe";
  ::close(browser_pipe[0]);
  ASSERT_TRUE(write_text_file(dir / "app" / "release", ""));
  // The folder goes with the test: the program has to see the release first, or it would wait on
  // in a folder that is gone.
  EXPECT_TRUE(eventually([&] { return fs::exists(dir / "app" / "ended"); }));
}

TEST(StartApp, ReportsAProgramThatCannotRun) {
  auto dir = *TempDir::create("start-app-fail");
  EXPECT_EQ(start_app(dir / "missing").error(), "app executable not found");
  ASSERT_TRUE(write_text_file(dir / "not-executable", "#!/bin/sh\n"));
  fs::permissions(dir / "not-executable", fs::perms::owner_read | fs::perms::owner_write);
  auto started = start_app(dir / "not-executable");
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "Permission denied");
}

}  // namespace
}  // namespace nuvex::native_host::host
