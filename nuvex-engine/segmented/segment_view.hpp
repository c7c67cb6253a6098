#pragma once

#include <vector>

#include "nuvex-engine/core/job/job_snapshot.hpp"
#include "nuvex-engine/segmented/segment.hpp"

namespace nuvex::engine::segmented {

using SegmentView = core::SegmentView;
using SegmentViewState = core::SegmentViewState;

// The progress view of a table's segments (`SegmentTable::segments`), sorted by start: complete
// when position >= end (speed shown as 0), else retrying, else downloading (owned), else
// interrupted (its owner gave up), else waiting.
std::vector<SegmentView> progress_view(const std::vector<Segment>& segments);

}  // namespace nuvex::engine::segmented
