/*
 * Flattens the segment snapshots of a running job's engine jobs into rows: one job for an engine
 * download, each of the control's jobs in turn for a video. Any other kind gives an empty list.
 */
#include <variant>

#include "nuvex-core/manager/jobs/running_job.hpp"

namespace nuvex::core::manager::jobs {

namespace {

ConnectionState state_of(engine::core::SegmentViewState state) {
  using V = engine::core::SegmentViewState;
  switch (state) {
    case V::Downloading:
      return ConnectionState::active;
    case V::Waiting:
      return ConnectionState::idle;
    case V::Complete:
      return ConnectionState::done;
    case V::Retrying:
      return ConnectionState::retrying;
    case V::Interrupted:
      return ConnectionState::failed;
  }
  // Reached only by a value outside the cases above. With no default label, the compiler can warn
  // when a new state lacks a case.
  return ConnectionState::idle;
}

void append_rows(const engine::core::JobHandle& job, std::vector<ConnectionRow>& rows) {
  auto snap = job.snapshot();
  // A job without a snapshot adds no rows, and a video's other jobs still add theirs.
  if (!snap) return;
  for (const engine::core::SegmentView& view : snap->segments) {
    rows.push_back(ConnectionRow{view.start, view.position, view.end, view.speed, state_of(view.state)});
  }
}

}  // namespace

std::vector<ConnectionRow> RunningJob::connection_details() const {
  std::vector<ConnectionRow> rows;
  if (const auto* e = std::get_if<running_job::Engine>(&kind)) append_rows(*e->entry->job(), rows);
  if (const auto* v = std::get_if<running_job::Video>(&kind)) {
    for (const auto& job : v->control->engine_jobs()) append_rows(*job, rows);
  }
  return rows;
}

}  // namespace nuvex::core::manager::jobs
