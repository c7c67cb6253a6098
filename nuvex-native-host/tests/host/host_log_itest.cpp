/*
 * Has two child processes append to one log file at the same time, then reads the file back in the
 * parent to show that no line is torn, lost or out of its process's order. The parent opens the
 * file after waiting for both children, so the writing is over by then.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "nuvex-native-host/host/host_log.hpp"
#include "support/forked_child.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::native_host::host {
namespace {

namespace fs = std::filesystem;
using testing::ForkedChild;

TEST(HostLogProcesses, TwoProcessesAppendingLeaveEveryLineWhole) {
  auto dir = nuvex::testing::fixtures::TempDir::create("host-log-procs");
  ASSERT_TRUE(dir.has_value());
  const fs::path data = dir->path();
  const fs::path file = data / "logs" / "native-host.log";
  constexpr int kLines = 1000;
  auto writer = [&](char name) {
    return [&file, name] {
      // Each child builds its own HostLog after the fork, so the two writers share the path but no
      // lock held in memory could keep them apart.
      HostLog log(HostLog::Options{file, false, {}, static_cast<std::uint32_t>(::getpid())});
      const std::string filler(40, name);
      for (int i = 0; i < kLines; ++i) log.write(LogLevel::info, std::string(1, name) + " " + std::to_string(i) + " " + filler);
      return 0;
    };
  };
  ForkedChild a(writer('a'));
  ForkedChild b(writer('b'));
  ASSERT_TRUE(a.started() && b.started());
  EXPECT_EQ(a.wait(std::chrono::seconds(60)), 0);
  EXPECT_EQ(b.wait(std::chrono::seconds(60)), 0);

  std::ifstream in(file);
  const std::regex shape(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[\d+\] INFO ([ab]) (\d+) ([ab]){40})");
  std::map<char, int> next{{'a', 0}, {'b', 0}};
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    ++count;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
    const char name = m[1].str()[0];
    EXPECT_EQ(m[3].str()[0], name) << line;
    EXPECT_EQ(std::stoi(m[2].str()), next[name]++) << "each process's lines stay in order";
  }
  EXPECT_EQ(count, 2 * kLines);
  // 2000 lines of fewer than 90 bytes stay under 180,000 bytes, far below one mebibyte, so a
  // rotated file here would mean a wrong size check.
  EXPECT_FALSE(fs::exists(data / "logs" / "native-host.log.1"));
}

}  // namespace
}  // namespace nuvex::native_host::host
