/*
 * Checks what drop_relayed_range does with a range that is given up: whether it reports to the
 * releaser, with which reason, and what happens to the staging file. RecordingRelay takes the
 * place of the real releaser and keeps each report in call order, so the tests can compare the
 * whole list.
 */
#include "nuvex-engine/core/job/relay_handback.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::engine::core {
namespace {

namespace fs = std::filesystem;

struct Report {
  std::string id;
  std::uint64_t start;
  std::string reason;
  // Lets EXPECT_EQ compare whole vectors of reports, so an extra, missing or reordered report
  // fails as well as a wrong field.
  bool operator==(const Report&) const = default;
};

class RecordingRelay : public RelayReleaser {
 public:
  void release_range(std::string_view id, std::uint64_t start, std::string_view reason) override {
    // The views are copied into owned strings because the reports are read after the call has
    // returned, when the viewed text may be gone.
    reports.push_back({std::string(id), start, std::string(reason)});
  }
  std::vector<Report> reports;
};

TEST(RelayHandback, DropReportsOnceWithReasonByDeliveredBytes) {
  struct Case {
    std::uint64_t delivered;
    bool released;
    std::vector<Report> reports;
    std::uint64_t interrupted;
  };
  // Delivered bytes pick the reason: 0 gives a plain release and leaves the counter alone, while
  // 10 counts as one interruption, not ten. With released already set, the same 10 bytes cause
  // neither a report nor a count.
  const Case cases[] = {
      {0, false, {{"d1", 4096, "the engine released the range"}}, 0},
      {10, false, {{"d1", 4096, "interrupted while writing"}}, 1},
      {10, true, {}, 0},
  };
  for (const auto& c : cases) {
    RecordingRelay relay;
    std::atomic<std::uint64_t> interrupted{0};
    RelayedRange range{"d1", 4096, std::nullopt, c.delivered, c.released};
    drop_relayed_range(range, relay, interrupted);
    drop_relayed_range(range, relay, interrupted);  // a second drop changes nothing
    EXPECT_EQ(relay.reports, c.reports);
    EXPECT_EQ(interrupted.load(), c.interrupted);
    EXPECT_TRUE(range.released);
  }
}

TEST(RelayHandback, DropDeletesStagingFileEvenWhenAlreadyHandedBack) {
  auto temp = nuvex::testing::fixtures::TempDir::create("relay");
  ASSERT_TRUE(temp.has_value()) << temp.error();
  const fs::path staged = *temp / "chunk.part";
  // The temporary stream closes at the end of this statement, so the file is written and no longer
  // open when the range is dropped.
  std::ofstream(staged) << "bytes";
  RecordingRelay relay;
  std::atomic<std::uint64_t> interrupted{0};
  RelayedRange range{"d2", 0, staged, 0, true};
  drop_relayed_range(range, relay, interrupted);
  EXPECT_FALSE(fs::exists(staged));
  EXPECT_TRUE(relay.reports.empty());

  // A staging file that is already gone is no failure.
  RelayedRange gone{"d3", 7, staged, 0, false};
  // This range has not been handed back, so the missing file must not suppress its report. The
  // list was empty before, so the single entry comes from this call.
  drop_relayed_range(gone, relay, interrupted);
  EXPECT_EQ(relay.reports.size(), 1u);
}

}  // namespace
}  // namespace nuvex::engine::core
