// The checkpoint task's pace in virtual time: when each running job's state is stored.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "nuvex-core/manager/core/checkpoint_pace.hpp"
#include "nuvex-core/manager/core/checkpoint_task.hpp"

namespace nuvex::core::manager::core {
namespace {

using namespace std::chrono_literals;
using Instant = CheckpointPace::Instant;

Instant at(std::chrono::milliseconds ms) { return Instant{} + ms; }

// One job's bytes by tick (ms → bytes; the last value given holds until the next), and the ticks at
// which its state must be stored.
struct PaceCase {
  const char* name;
  std::map<int, std::uint64_t> bytes;  // from this tick on
  int first_seen = 0;                  // the first tick that sees the job
  std::vector<int> stored;             // ticks with a checkpoint, up to 6 s
};

const PaceCase kCases[] = {
    // Its bytes flow from the start: stored at the first tick that sees them grow, then every 2 s.
    {"BytesFromTheStart", {{0, 0}, {500, 40'000}, {1000, 80'000}}, 0, {500, 2500, 4500}},
    // Its first bytes come late (a slow first answer): stored at the tick that sees them, though a
    // state without bytes was stored a period after the launch.
    {"FirstBytesLate", {{0, 0}, {2600, 10'000}}, 0, {1500, 3000, 5000}},
    // A resumed job starts at its stored bytes: it is their growth that counts.
    {"ResumedAtItsBytes", {{0, 5'000'000}, {1000, 5'100'000}}, 0, {1000, 3000, 5000}},
    // Seen first in the middle of the Core's life: its pace is its own, not the Core's.
    {"LaunchedLater", {{0, 0}, {3500, 1}}, 3000, {3500, 5500}},
    // No bytes at all (a job still opening, a held one): one state a period after its launch.
    {"NoBytes", {{0, 0}}, 0, {1500, 3500, 5500}},
};

class PaceTable : public ::testing::TestWithParam<PaceCase> {};

TEST_P(PaceTable, TheFirstStateComesSoonAfterTheFirstBytesAndOnePerPeriodAfter) {
  const PaceCase& c = GetParam();
  CheckpointPace pace(kCheckpointPeriod);
  std::vector<int> stored;
  std::uint64_t bytes = 0;
  for (int tick = 0; tick <= 6000; tick += static_cast<int>(kCheckpointTick.count())) {
    if (auto it = c.bytes.upper_bound(tick); it != c.bytes.begin()) bytes = std::prev(it)->second;
    std::vector<CheckpointPace::Running> running;
    if (tick >= c.first_seen) running.push_back({"a", bytes});
    if (!pace.take_due(at(std::chrono::milliseconds(tick)), running).empty()) stored.push_back(tick);
  }
  EXPECT_EQ(stored, c.stored);
  // Never more than a period between two states of bytes that flow.
  for (std::size_t i = 1; i < stored.size(); ++i) EXPECT_LE(stored[i] - stored[i - 1], 2000) << i;
}

INSTANTIATE_TEST_SUITE_P(Jobs, PaceTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckpointPace, AJobThatEndsIsForgottenAndItsNextLaunchIsNew) {
  CheckpointPace pace(kCheckpointPeriod);
  EXPECT_TRUE(pace.take_due(at(0ms), {{"a", 0}}).empty());
  EXPECT_EQ(pace.take_due(at(500ms), {{"a", 10}}), std::vector<std::string>{"a"});
  EXPECT_TRUE(pace.take_due(at(1000ms), {}).empty());
  // Launched again: seen afresh, its first bytes stored at once.
  EXPECT_TRUE(pace.take_due(at(1500ms), {{"a", 10}}).empty());
  EXPECT_EQ(pace.take_due(at(2000ms), {{"a", 20}}), std::vector<std::string>{"a"});
}

TEST(CheckpointPace, JobsKeepTheirOwnPacesAndTheChangedRowsComeOncePerPeriod) {
  CheckpointPace pace(kCheckpointPeriod);
  std::vector<int> rows;
  std::map<std::string, std::vector<int>> stored;
  for (int tick = 0; tick <= 4000; tick += 500) {
    std::vector<CheckpointPace::Running> running{{"a", static_cast<std::uint64_t>(tick)}};
    if (tick >= 1000) running.push_back({"b", static_cast<std::uint64_t>(tick)});
    for (const std::string& id : pace.take_due(at(std::chrono::milliseconds(tick)), running)) stored[id].push_back(tick);
    if (pace.take_rows_due(at(std::chrono::milliseconds(tick)))) rows.push_back(tick);
  }
  EXPECT_EQ(stored["a"], (std::vector<int>{500, 2500}));
  EXPECT_EQ(stored["b"], (std::vector<int>{1500, 3500}));
  EXPECT_EQ(rows, (std::vector<int>{0, 2000, 4000}));
}

}  // namespace
}  // namespace nuvex::core::manager::core
