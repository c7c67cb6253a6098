#include "nuvex-engine/segmented/segment_table.hpp"

#include <algorithm>
#include <limits>

#include "nuvex-engine/segmented/detail/claim_rules.hpp"
#include "nuvex-engine/segmented/detail/slow_segment.hpp"

namespace nuvex::engine::segmented {

namespace {

constexpr std::uint64_t smallest_split = 4096;
constexpr std::string_view lock_name = "segment table lock";

Segment fresh_segment(std::uint64_t start, std::uint64_t position, std::uint64_t end) {
  Segment s;
  s.start = start;
  s.position = position;
  s.confirmed = position;
  s.end = end;
  return s;
}

}  // namespace

SegmentTable::SegmentTable(std::optional<std::uint64_t> total, std::uint64_t min_split, bool allow_split)
    : SegmentTable(State{total, {fresh_segment(0, 0, total.value_or(unknown_end))},
                         std::max(min_split, smallest_split), allow_split && total.has_value()},
                   0) {}

SegmentTable::SegmentTable(State state, std::uint64_t downloaded) : state_(lock_name, std::move(state)) {
  downloaded_.value.store(downloaded, std::memory_order_relaxed);
}

SegmentTable::SegmentTable(std::vector<SegmentState> ranges, std::uint64_t total, std::uint64_t min_split)
    : SegmentTable(resumed_state(ranges, total, min_split), resumed_bytes(ranges)) {}

SegmentTable::State SegmentTable::resumed_state(std::vector<SegmentState> ranges, std::uint64_t total,
                                                std::uint64_t min_split) {
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const SegmentState& a, const SegmentState& b) { return a.start < b.start; });
  State state{total, {}, std::max(min_split, smallest_split), true};
  state.segments.reserve(ranges.size());
  for (const SegmentState& r : ranges) state.segments.push_back(fresh_segment(r.start, r.pos, r.end));
  return state;
}

std::uint64_t SegmentTable::resumed_bytes(const std::vector<SegmentState>& ranges) {
  std::uint64_t downloaded = 0;
  for (const SegmentState& r : ranges) downloaded += r.pos - r.start;
  return downloaded;
}

std::optional<SegmentClaim> SegmentTable::claim_segment(WorkerId w, bool allow_help) {
  return state_.with([&](State& st) -> std::optional<SegmentClaim> {
    auto& segs = st.segments;
    if (auto i = detail::pick_idle_segment(segs)) {
      Segment& s = segs[*i];
      s.owner = w;
      s.gave_up = false;
      s.request_end = 0;
      s.request_opening = false;
      return SegmentClaim{*i, s.position, false, ClaimKind::Idle, 0, 0};
    }
    if (!st.split_enabled) return std::nullopt;
    if (auto split = detail::pick_split(segs, st.min_split, allow_help)) {
      const std::uint64_t old_end = segs[split->index].end;
      Segment piece = fresh_segment(split->point, split->point, old_end);
      piece.owner = w;
      segs.push_back(piece);  // the one step that can fail, before anything changes
      segs[split->index].end = split->point;
      return SegmentClaim{SegmentIndex{segs.size() - 1}, split->point, false, ClaimKind::Split, split->point, old_end};
    }
    if (allow_help) {
      if (auto i = detail::pick_slow_segment(segs)) {
        Segment& s = segs[*i];
        s.helper = w;
        s.helper_request_end = 0;
        return SegmentClaim{*i, s.position, true, ClaimKind::Help, 0, s.end};
      }
    }
    return std::nullopt;
  });
}

std::optional<std::pair<SegmentIndex, std::uint64_t>> SegmentTable::claim_index(SegmentIndex index, WorkerId w) {
  return state_.with([&](State& st) -> std::optional<std::pair<SegmentIndex, std::uint64_t>> {
    if (index >= st.segments.size()) return std::nullopt;
    Segment& s = st.segments[index];
    if (s.owner || s.finished()) return std::nullopt;
    s.owner = w;
    s.gave_up = false;
    return std::pair{index, s.position};
  });
}

bool SegmentTable::has_claimable(bool allow_help) const {
  return state_.with([&](const State& st) {
    if (detail::pick_idle_segment(st.segments)) return true;
    if (!st.split_enabled) return false;
    if (detail::pick_split(st.segments, st.min_split, allow_help)) return true;
    return allow_help && detail::pick_slow_segment(st.segments).has_value();
  });
}

Recorded SegmentTable::record_fetched(SegmentIndex index, WorkerId w, ByteOffset offset, std::uint64_t length) {
  const Recorded r = state_.with([&](State& st) -> Recorded {
    if (index >= st.segments.size()) return Recorded{};
    Segment& s = st.segments[index];
    if (s.owner != w && s.helper != w) return Recorded{};
    if (s.finished() || offset >= s.end) return Recorded{};
    const std::uint64_t taken = std::min(length, s.end - offset);
    const std::uint64_t reach = offset + taken;
    if (s.owner == w && s.helper && reach <= s.position) {
      // The helper got here first and is ahead of all of this block: the owner's request is
      // only fetching bytes again, so it ends and the helper goes on as the owner.
      detail::hand_to_helper(s);
      return Recorded{};
    }
    std::uint64_t fresh = 0;
    if (reach > s.position) {
      fresh = reach - s.position;
      s.position = reach;
      s.fetched += fresh;
      if (reach >= s.end) {
        s.owner.reset();
        s.helper.reset();
        s.helper_request_end = 0;
        s.retrying = false;
        s.reserved_end = 0;
      }
    }
    return Recorded{taken, fresh, reach >= s.end};
  });
  if (r.fresh > 0) downloaded_.value.fetch_add(r.fresh, std::memory_order_relaxed);
  if (length > r.fresh) refetched_.value.fetch_add(length - r.fresh, std::memory_order_relaxed);
  return r;
}

void SegmentTable::set_request_end(SegmentIndex index, WorkerId w, std::uint64_t end) {
  return state_.with([&](State& st) {
    if (index < st.segments.size() && st.segments[index].owner == w) {
      st.segments[index].request_end = end;
      st.segments[index].request_opening = false;
    }
  });
}

void SegmentTable::set_opening_request_end(SegmentIndex index, WorkerId w, std::uint64_t end) {
  return state_.with([&](State& st) {
    if (index < st.segments.size() && st.segments[index].owner == w) {
      st.segments[index].request_end = end;
      st.segments[index].request_opening = true;
    }
  });
}

std::uint64_t SegmentTable::start_request(SegmentIndex index, WorkerId w, ByteOffset position,
                                          std::uint64_t wanted_end) {
  return state_.with([&](State& st) {
    if (index >= st.segments.size()) return wanted_end;
    Segment& s = st.segments[index];
    const bool owner = s.owner == w;
    if (!owner && s.helper != w) return wanted_end;
    // A helper's request becomes the owner's when the helper takes the segment over, so it is
    // bounded the same way.
    const std::uint64_t end =
        st.split_enabled ? detail::split_safe_request_end(position, wanted_end, s.end, st.min_split) : wanted_end;
    (owner ? s.request_end : s.helper_request_end) = end;
    if (owner) s.request_opening = false;
    return end;
  });
}

void SegmentTable::set_reserved_end(SegmentIndex index, WorkerId w, std::uint64_t end) {
  return state_.with([&](State& st) {
    if (index >= st.segments.size()) return;
    Segment& s = st.segments[index];
    if (s.owner == w) s.reserved_end = std::min(end, s.end);
  });
}

void SegmentTable::release(SegmentIndex index, WorkerId w, bool gave_up) {
  return state_.with([&](State& st) {
    if (index >= st.segments.size()) return;
    Segment& s = st.segments[index];
    if (s.owner == w) {
      const bool alone = !s.helper.has_value();
      if (alone) {
        s.owner.reset();
        s.request_end = 0;
        s.request_opening = false;
        s.reserved_end = 0;
        s.retrying = false;
      } else {
        detail::hand_to_helper(s);
      }
      s.gave_up = gave_up && alone && !s.finished();
    } else if (s.helper == w) {
      s.helper.reset();
      s.helper_request_end = 0;
    }
  });
}

void SegmentTable::end_at_position(SegmentIndex index) {
  return state_.with([&](State& st) {
    if (index >= st.segments.size()) return;
    Segment& s = st.segments[index];
    s.end = s.position;
    s.owner.reset();
    st.total = s.position;
  });
}

void SegmentTable::set_retrying(SegmentIndex index, bool flag) {
  return state_.with([&](State& st) {
    if (index < st.segments.size()) st.segments[index].retrying = flag;
  });
}

void SegmentTable::reset_progress() {
  state_.with([](State& st) {
    for (Segment& s : st.segments) {
      s.position = s.start;
      s.confirmed = s.start;
      s.pending.reset();
    }
  });
  downloaded_.value.store(0, std::memory_order_relaxed);
}

void SegmentTable::confirm_written_range(SegmentIndex index, ByteOffset start, std::uint64_t length) {
  return state_.with([&](State& st) {
    if (index < st.segments.size()) detail::confirm_range(st.segments[index], start, length);
  });
}

std::vector<SegmentState> SegmentTable::resume_segments() const {
  return state_.with([](const State& st) {
    std::vector<SegmentState> out;
    out.reserve(st.segments.size());
    for (const Segment& s : st.segments) {
      out.push_back({s.start, std::max(s.start, std::min(s.confirmed, s.end)), s.end});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const SegmentState& a, const SegmentState& b) { return a.start < b.start; });
    return out;
  });
}

void SegmentTable::update_speeds(Instant now) {
  return state_.with([&](State& st) {
    for (Segment& s : st.segments) detail::sample_speed(s, now);
  });
}

bool SegmentTable::is_complete() const {
  return state_.with([](const State& st) {
    return std::none_of(st.segments.begin(), st.segments.end(), [](const Segment& s) { return !s.finished(); });
  });
}

std::optional<std::uint64_t> SegmentTable::total_size() const {
  return state_.with([](const State& st) { return st.total; });
}

std::optional<std::uint64_t> SegmentTable::remaining_bytes() const {
  return state_.with([](const State& st) -> std::optional<std::uint64_t> {
    if (!st.total) return std::nullopt;
    std::uint64_t sum = 0;
    for (const Segment& s : st.segments) {
      const std::uint64_t left = s.finished() ? 0 : s.end - s.position;
      sum = left > std::numeric_limits<std::uint64_t>::max() - sum ? std::numeric_limits<std::uint64_t>::max()
                                                                   : sum + left;
    }
    return sum;
  });
}

std::optional<SegmentIndex> SegmentTable::lowest_unfinished() const {
  return state_.with([](const State& st) -> std::optional<SegmentIndex> {
    std::optional<SegmentIndex> best;
    for (SegmentIndex i = 0; i < st.segments.size(); ++i) {
      const Segment& s = st.segments[i];
      if (s.finished()) continue;
      if (!best || s.start < st.segments[*best].start) best = i;
    }
    return best;
  });
}

std::optional<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> SegmentTable::segment_range(
    SegmentIndex index) const {
  return state_.with([&](const State& st) -> std::optional<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> {
    if (index >= st.segments.size()) return std::nullopt;
    const Segment& s = st.segments[index];
    return std::tuple{s.start, s.position, s.end};
  });
}

EngineError segment_out_of_range(SegmentIndex index) {
  return EngineError::internal("segment index " + std::to_string(index.value()) + " out of range");
}

std::optional<std::uint64_t> SegmentTable::segment_end(SegmentIndex index) const {
  auto r = segment_range(index);
  if (!r) return std::nullopt;
  return std::get<2>(*r);
}

std::vector<Segment> SegmentTable::segments() const {
  return state_.with([](const State& st) { return st.segments; });
}

}  // namespace nuvex::engine::segmented
