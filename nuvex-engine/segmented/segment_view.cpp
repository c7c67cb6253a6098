#include "nuvex-engine/segmented/segment_view.hpp"

#include <algorithm>

#include "nuvex-engine/segmented/detail/claim_rules.hpp"

namespace nuvex::engine::segmented {

std::vector<SegmentView> progress_view(const std::vector<Segment>& segments) {
  std::vector<SegmentView> out;
  out.reserve(segments.size());
  for (const Segment& s : segments) {
    SegmentView v{s.start, s.position, s.end, detail::whole_speed(s.speed), SegmentViewState::Waiting};
    if (s.finished()) {
      v.state = SegmentViewState::Complete;
      v.speed = 0;
    } else if (s.retrying) {
      v.state = SegmentViewState::Retrying;
    } else if (s.owner) {
      v.state = SegmentViewState::Downloading;
    } else if (s.gave_up) {
      v.state = SegmentViewState::Interrupted;
    }
    out.push_back(v);
  }
  std::stable_sort(out.begin(), out.end(), [](const SegmentView& a, const SegmentView& b) { return a.start < b.start; });
  return out;
}

}  // namespace nuvex::engine::segmented
