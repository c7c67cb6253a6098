/*
 * Checks the system profile as JSON text and as single fields. A SystemProfiler normally reads the
 * machine, but here it is given a root folder and two callbacks, so that memory, power supplies
 * and processor times come from files the tests control. The load needs two reads of the same
 * profiler, because it is worked out from the change since the kept sample. One test runs on the
 * real machine and checks only ranges.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/platform/system_profile.hpp"
#include "testing/fixtures/temp_dir.hpp"

// The machine's profile over fixture trees (profile_trees/<case>/proc, .../sys), one per case.
namespace nuvex::platform {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::write_text_file;

// The trees are found through the source folder set at build time, so the working directory does
// not matter.
const fs::path kTrees = fs::path(VANDU_SOURCE_DIR) / "nuvex-base/tests/platform/profile_trees";

// The lambdas copy their values, so the sources stay valid after this function returns.
SystemProfileSources sources(const fs::path& root, long processors = 8, bool saver = false) {
  SystemProfileSources s;
  s.root = root;
  s.processors = [processors] { return processors; };
  s.battery_saver = [saver] { return saver; };
  return s;
}

// A profile that cannot be written becomes a plain word, so the comparison fails with a readable
// difference instead of an exception.
std::string text_of(const SystemProfile& p) { return json::write_text(p).value_or("unwritable"); }

struct TreeCase {
  std::string tree;
  std::string profile;  // the first call's answer
};
void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.tree; }

class ProfileTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(ProfileTree, GivesEveryKeyInOrder) {
  SystemProfiler profiler(sources(kTrees / GetParam().tree));
  // The comparison is on the whole text, so a renamed, added or reordered key fails here as well
  // as a wrong value. A single first read also explains why cpuLoad is null in each case.
  EXPECT_EQ(text_of(profiler.read()), GetParam().profile);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileTree,
    ::testing::Values(
        // No supply at all: on mains, no battery; 16 GiB is 16384 MiB.
        TreeCase{"desktop-without-supplies",
                 R"({"cpuThreads":8,"memoryTotalMb":16384,"memoryFreeMb":9120,"cpuLoad":null,"onAc":true,"hasBattery":false,"batteryPercent":null,"charging":null,"batterySaver":false})"},
        TreeCase{"laptop-on-battery",
                 R"({"cpuThreads":8,"memoryTotalMb":7842,"memoryFreeMb":3001,"cpuLoad":null,"onAc":false,"hasBattery":true,"batteryPercent":64,"charging":false,"batterySaver":false})"},
        TreeCase{"battery-without-capacity",
                 R"({"cpuThreads":8,"memoryTotalMb":null,"memoryFreeMb":null,"cpuLoad":null,"onAc":true,"hasBattery":true,"batteryPercent":null,"charging":true,"batterySaver":false})"},
        // A battery without `present` counts; above 100 is unknown; no mains entry leaves onAc unknown.
        TreeCase{"battery-capacity-unknown",
                 R"({"cpuThreads":8,"memoryTotalMb":null,"memoryFreeMb":null,"cpuLoad":null,"onAc":null,"hasBattery":true,"batteryPercent":null,"charging":false,"batterySaver":false})"},
        TreeCase{"usb-supply-absent-battery",
                 R"({"cpuThreads":8,"memoryTotalMb":null,"memoryFreeMb":null,"cpuLoad":null,"onAc":true,"hasBattery":false,"batteryPercent":null,"charging":null,"batterySaver":false})"},
        TreeCase{"no-power-folder",
                 R"({"cpuThreads":8,"memoryTotalMb":16384,"memoryFreeMb":1024,"cpuLoad":null,"onAc":null,"hasBattery":null,"batteryPercent":null,"charging":null,"batterySaver":null})"},
        TreeCase{"meminfo-without-available",
                 R"({"cpuThreads":8,"memoryTotalMb":null,"memoryFreeMb":null,"cpuLoad":null,"onAc":null,"hasBattery":null,"batteryPercent":null,"charging":null,"batterySaver":null})"}),
    [](const ::testing::TestParamInfo<TreeCase>& info) {
      // Test names may hold only letters, digits and underscores, so "no-power-folder" becomes
      // "nopowerfolder".
      std::string n = info.param.tree;
      std::erase(n, '-');
      return n;
    });

TEST(SystemProfile, NoProcessorsCountsAsOneAndTheSaverIsAskedOnlyWithAPowerFolder) {
  SystemProfiler profiler(sources(kTrees / "desktop-without-supplies", 0, true));
  SystemProfile p = profiler.read();
  EXPECT_EQ(p.cpu_threads, 1U);
  EXPECT_EQ(p.battery_saver, true);
  // The callback would answer true, yet the field is empty: without a power folder the saver stays
  // unknown. The -1 stands for a failed processor count.
  SystemProfiler without(sources(kTrees / "no-power-folder", -1, true));
  EXPECT_EQ(without.read().battery_saver, std::nullopt);
}

// The load covers the time since the previous call: null first, a share once the times grew,
// null again (with the sample replaced) when they did not.
TEST(SystemProfile, TheLoadComesFromTheSharedSample) {
  auto dir = TempDir::create("profile");
  ASSERT_TRUE(dir.has_value()) << dir.error();
  // Rewrites the whole file with a new total line; the path under root mirrors the real
  // /proc/stat. The assertion inside a lambda leaves only the lambda, not the test.
  auto stat = [&](const std::string& cpu) {
    ASSERT_TRUE(write_text_file(dir->path() / "proc/stat", "cpu  " + cpu + "\ncpu0 1 2 3 4\n").has_value());
  };
  fs::create_directories(dir->path() / "proc");
  SystemProfiler profiler(sources(dir->path()));
  // The sum is 1000 ticks, of which 800 idle and 50 waiting make 850 without work. This becomes
  // the first sample.
  stat("100 0 50 800 50 0 0 0 0 0");
  EXPECT_EQ(profiler.read().cpu_load, std::nullopt) << "first call";
  // 100 more ticks, 25 of them idle or waiting: 0.75 busy.
  stat("150 0 75 820 55 0 0 0 0 0");
  EXPECT_EQ(profiler.read().cpu_load, 0.75F);
  stat("150 0 75 820 55 0 0 0 0 0");
  EXPECT_EQ(profiler.read().cpu_load, std::nullopt) << "unchanged times";
  // The sum drops from 1100 to 1020. Later reads are measured against this new sample, otherwise
  // the next sum, 1075, would still be below 1100 and give null.
  stat("150 0 75 700 55 0 0 40 0 0");
  EXPECT_EQ(profiler.read().cpu_load, std::nullopt) << "the total fell: the sample is replaced";
  // 55 more ticks (steal counts as busy) while the idle count went back: no idle time.
  stat("150 0 75 700 50 0 0 100 0 0");
  EXPECT_EQ(profiler.read().cpu_load, 1.0F);
  fs::remove(dir->path() / "proc/stat");
  EXPECT_EQ(profiler.read().cpu_load, std::nullopt) << "unreadable";
  // Measured against the sample from before the file was removed: the sum goes from 1075 to 1175
  // and idle plus waiting from 750 to 800, so 50 of 100 ticks were busy.
  stat("200 0 75 750 50 0 0 100 0 0");
  EXPECT_EQ(profiler.read().cpu_load, 0.5F) << "the sample was kept while the times could not be read";
}

TEST(SystemProfile, CpuTimesTable) {
  // Each pair is idle time, then total time. Here idle falls by 5 while the total grows by 100,
  // and the share is held at 1 rather than going above it.
  EXPECT_EQ(cpu_load_between({10, 100}, {5, 200}), 1.0F);
  EXPECT_EQ(cpu_load_between({10, 100}, {200, 200}), 0.0F) << "more idle than time: no busy share";
  EXPECT_EQ(cpu_load_between({10, 100}, {10, 100}), std::nullopt);
}

TEST(SystemProfile, TheMachineItselfGivesAProfile) {
  SystemProfiler profiler;
  SystemProfile p = profiler.read();
  EXPECT_GE(p.cpu_threads, 1U);
  EXPECT_TRUE(p.memory_total_mb.has_value());
  // Two reads this close together may fall within one clock tick, so an empty load is accepted and
  // only a present one is checked for its range.
  auto second = profiler.read().cpu_load;
  if (second) {
    EXPECT_GE(*second, 0.0F);
    EXPECT_LE(*second, 1.0F);
  }
}

}  // namespace
}  // namespace nuvex::platform
