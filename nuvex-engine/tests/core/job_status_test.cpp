/*
 * Checks the job status table from two sides. Each Row pairs a status and an event with the status
 * that transition must return, or with no value where the change must be refused. The
 * parameterized test runs once per row of the two suites below, using the row for both its name
 * and its failure text. A plain test then inspects status_transitions directly, for its size, its
 * end statuses and repeated keys.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "nuvex-engine/core/job/job_status.hpp"

namespace nuvex::engine::core {
namespace {

struct Row {
  JobStatus from;
  StatusEvent event;
  // transition returns an optional too, so a refusal is compared as a plain value with
  // std::nullopt and needs no separate test body.
  std::optional<JobStatus> to;  // none: refused
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Row. Without it a failing row would be printed as raw bytes.
void PrintTo(const Row& r, std::ostream* os) {
  *os << job_status_name(r.from) << " --" << status_event_name(r.event) << "--> "
      << (r.to ? job_status_name(*r.to) : "refused");
}

std::string row_name(const Row& r) {
  std::string name = std::string(job_status_name(r.from)) + "_" + std::string(status_event_name(r.event)) + "_" +
                     (r.to ? std::string(job_status_name(*r.to)) : "refused");
  // GoogleTest accepts only letters, digits and underscores in a parameterized test name, so
  // spaces from the status and event names are replaced. Names must also be unique within a suite,
  // which holds as long as no row is listed twice.
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

class StatusTable : public ::testing::TestWithParam<Row> {};

TEST_P(StatusTable, TransitionGivesTheRowsTarget) {
  const Row& r = GetParam();
  EXPECT_EQ(transition(r.from, r.event), r.to);
}

using S = JobStatus;
using E = StatusEvent;

// Every allowed change.
INSTANTIATE_TEST_SUITE_P(
    Allowed, StatusTable,
    ::testing::Values(Row{S::Starting, E::DataFlowing, S::Transferring}, Row{S::Starting, E::FinalChecks, S::Finishing},
                      Row{S::Transferring, E::FinalChecks, S::Finishing}, Row{S::Starting, E::Remux, S::Remuxing},
                      Row{S::Transferring, E::Remux, S::Remuxing}, Row{S::Starting, E::Completed, S::Completed},
                      Row{S::Transferring, E::Completed, S::Completed}, Row{S::Finishing, E::Completed, S::Completed},
                      Row{S::Remuxing, E::Completed, S::Completed}, Row{S::Starting, E::Paused, S::Paused},
                      Row{S::Transferring, E::Paused, S::Paused}, Row{S::Finishing, E::Paused, S::Paused},
                      Row{S::Remuxing, E::Paused, S::Paused}, Row{S::Starting, E::Cancelled, S::Cancelled},
                      Row{S::Transferring, E::Cancelled, S::Cancelled}, Row{S::Finishing, E::Cancelled, S::Cancelled},
                      Row{S::Remuxing, E::Cancelled, S::Cancelled}, Row{S::Starting, E::Failed, S::Failed},
                      Row{S::Transferring, E::Failed, S::Failed}, Row{S::Finishing, E::Failed, S::Failed},
                      Row{S::Remuxing, E::Failed, S::Failed}),
    [](const auto& info) { return row_name(info.param); });

// A sample of refused ones: nothing leaves an end status, nothing goes back.
INSTANTIATE_TEST_SUITE_P(
    Refused, StatusTable,
    ::testing::Values(Row{S::Completed, E::Failed, std::nullopt}, Row{S::Paused, E::DataFlowing, std::nullopt},
                      Row{S::Cancelled, E::Completed, std::nullopt}, Row{S::Failed, E::Paused, std::nullopt},
                      Row{S::Paused, E::Cancelled, std::nullopt}, Row{S::Transferring, E::DataFlowing, std::nullopt},
                      Row{S::Finishing, E::DataFlowing, std::nullopt}, Row{S::Finishing, E::FinalChecks, std::nullopt},
                      Row{S::Remuxing, E::FinalChecks, std::nullopt}, Row{S::Finishing, E::Remux, std::nullopt}),
    [](const auto& info) { return row_name(info.param); });

// The size ties the table to the Allowed suite: a 22nd transition added without a row there still
// passes every parameterized case but fails here. When adding one, add its row and raise this
// number together.
TEST(StatusTable, TheTableHoldsTwentyOneRowsAndNoEndStatusLeads) {
  // The instantiation above lists each row; this keeps the two in step.
  EXPECT_EQ(status_transitions.size(), 21u);
  for (const StatusTransition& t : status_transitions) {
    EXPECT_FALSE(is_end_status(t.from)) << job_status_name(t.from);
    // Each entry counts itself, so 1 means no other entry has the same status and event. A second
    // entry for the pair would give 2, even if both led to the same target.
    EXPECT_EQ(std::count_if(status_transitions.begin(), status_transitions.end(),
                            [&](const StatusTransition& u) { return u.from == t.from && u.event == t.event; }),
              1)
        << "one row per status and event";
  }
}

}  // namespace
}  // namespace nuvex::engine::core
