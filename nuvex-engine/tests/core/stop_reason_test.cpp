/*
 * Checks which stop reason survives when a job is asked to stop twice, and how reasons turn into
 * engine errors. The table test sends two requests to a job source and reads the outcome from both
 * the job and a child made from it. The last test covers the error mapping and the value that
 * stands for no reason.
 */
#include <gtest/gtest.h>

#include "nuvex-engine/core/job/stop_reason.hpp"

namespace nuvex::engine::core {
namespace {

struct CombineCase {
  StopReason first;
  StopReason second;
  StopReason kept;
};

void PrintTo(const CombineCase& c, std::ostream* os) {
  *os << stop_reason_name(c.first) << "_then_" << stop_reason_name(c.second);
}

class CombineStop : public ::testing::TestWithParam<CombineCase> {};

TEST_P(CombineStop, KeepsTheRightReason) {
  auto job = make_job_stop_source();
  // The child is made before any request, so the checks below show that a later stop, and a later
  // change of its reason, reach an existing child.
  auto transfer = job.child();
  job.request_stop(GetParam().first);
  job.request_stop(GetParam().second);
  EXPECT_EQ(job.reason(), GetParam().kept);
  EXPECT_EQ(transfer.reason(), GetParam().kept);
  EXPECT_TRUE(transfer.stop_requested());
}

// The rows amount to a ranking in which Cancel beats Abort and Abort beats Pause, whichever comes
// first. Abort then Cancel ends as Cancel, for example, and Cancel then Abort stays Cancel.
INSTANTIATE_TEST_SUITE_P(Table, CombineStop,
                         ::testing::Values(CombineCase{StopReason::Cancel, StopReason::Pause, StopReason::Cancel},
                                           CombineCase{StopReason::Pause, StopReason::Abort, StopReason::Abort},
                                           CombineCase{StopReason::Abort, StopReason::Cancel, StopReason::Cancel},
                                           CombineCase{StopReason::Cancel, StopReason::Abort, StopReason::Cancel},
                                           CombineCase{StopReason::Abort, StopReason::Pause, StopReason::Abort},
                                           CombineCase{StopReason::Pause, StopReason::Pause, StopReason::Pause}),
                         [](const auto& info) {
                           return std::string(stop_reason_name(info.param.first)) + "_then_" +
                                  std::string(stop_reason_name(info.param.second));
                         });

TEST(StopReason, StopErrorsAndStoredValues) {
  EXPECT_EQ(stop_error(StopReason::Pause), records::EngineError::paused());
  // None gives the same error as Pause, not a cancellation.
  EXPECT_EQ(stop_error(StopReason::None), records::EngineError::paused());
  EXPECT_EQ(stop_error(StopReason::Cancel), records::EngineError::cancelled());
  EXPECT_EQ(stop_error(StopReason::Abort), records::EngineError::cancelled());
  auto job = make_job_stop_source();
  EXPECT_EQ(reason_or_none(job.reason()), StopReason::None);
  // Pins the number itself, so renumbering the enum fails here.
  EXPECT_EQ(static_cast<int>(StopReason::None), 255);
}

}  // namespace
}  // namespace nuvex::engine::core
