#include "nuvex-engine/segmented/detail/claim_rules.hpp"

#include "nuvex-engine/segmented/detail/slow_segment.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nuvex::engine::segmented::detail {

namespace {

constexpr std::uint64_t max_u64 = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturating_double(std::uint64_t v) { return v > max_u64 / 2 ? max_u64 : v * 2; }

// Where `split_point` cuts a segment whose owner's request does not reach past the middle.
std::uint64_t middle(std::uint64_t position, std::uint64_t end) {
  return (position + (end - position) / 2) / split_alignment * split_alignment;
}

// Whether the owner's measured pace needs more than `cut_worthwhile_seconds` for the rest of the
// request it is reading (true for a stalled owner).
bool slow_to_end_request(const Segment& s) {
  if (!s.speed_measured) return false;
  const std::uint64_t rest = std::min(s.request_end, s.end) - s.position;
  return static_cast<double>(rest) > cut_worthwhile_seconds * static_cast<double>(owner_pace(s));
}

}  // namespace

std::uint64_t round_up_aligned(std::uint64_t value) {
  const std::uint64_t rest = value % split_alignment;
  if (rest == 0) return value;
  const std::uint64_t add = split_alignment - rest;
  return value > max_u64 - add ? max_u64 : value + add;
}

std::optional<SegmentIndex> pick_idle_segment(const std::vector<Segment>& segments) {
  std::optional<SegmentIndex> best;
  std::uint64_t best_left = 0;
  for (SegmentIndex i = 0; i < segments.size(); ++i) {
    const Segment& s = segments[i];
    if (s.owner || s.finished()) continue;
    const std::uint64_t left = s.end - s.position;  // an unknown end counts as all bits set
    if (!best || left >= best_left) {
      best = i;
      best_left = left;
    }
  }
  return best;
}

std::uint64_t split_safe_request_end(std::uint64_t position, std::uint64_t wanted_end, std::uint64_t end,
                                     std::uint64_t min_split) {
  const std::uint64_t wanted = std::min(wanted_end, end);
  if (wanted <= position || end - position < saturating_double(min_split)) return wanted;
  const std::uint64_t r = round_up_aligned(wanted);
  if (r < end && end - r >= min_split) return wanted;
  return std::min(wanted, middle(position, end));
}

std::optional<std::uint64_t> split_point(const Segment& s, std::uint64_t min_split, std::uint64_t help_median) {
  if (!s.owner || s.helper || !s.end_known() || s.finished()) return std::nullopt;
  const std::uint64_t left = s.end - s.position;
  if (left < saturating_double(min_split)) return std::nullopt;

  const std::uint64_t mid = middle(s.position, s.end);
  const std::uint64_t r = round_up_aligned(s.request_end);
  const bool request_leaves_piece = r < s.end && s.end - r >= min_split;
  // An owner's request still being read that reaches past the middle and leaves no piece beyond
  // it is not cut (the server may have sent it all already) unless the request is the opening one
  // or the owner is slow, and not so slow beside the others that the end game helps it instead.
  if (s.request_end > s.position && mid < r && !request_leaves_piece && !s.request_opening &&
      (!slow_to_end_request(s) || needs_helper(s, help_median))) {
    return std::nullopt;
  }
  std::uint64_t m = (mid < r && request_leaves_piece) ? r : mid;
  if (s.reserved_end > s.position) {
    m = std::max(m, round_up_aligned(s.reserved_end));
    if (m >= s.end || s.end - m < min_split) return std::nullopt;
  }
  if (!(s.position < m && m < s.end)) return std::nullopt;
  return m;
}

std::optional<SplitChoice> pick_split(const std::vector<Segment>& segments, std::uint64_t min_split,
                                      bool allow_help) {
  const std::uint64_t help_median = allow_help ? median_peak(segments) : 0;
  std::optional<SplitChoice> best;
  std::uint64_t best_piece = 0;
  for (SegmentIndex i = 0; i < segments.size(); ++i) {
    const auto m = split_point(segments[i], min_split, help_median);
    if (!m) continue;
    const std::uint64_t piece = segments[i].end - *m;
    if (!best || piece >= best_piece) {
      best = SplitChoice{i, *m};
      best_piece = piece;
    }
  }
  return best;
}

std::uint64_t whole_speed(double speed) {
  if (!(speed > 0.0)) return 0;  // negative and NaN
  if (speed >= 18446744073709551616.0) return max_u64;
  return static_cast<std::uint64_t>(speed);
}

std::uint64_t owner_pace(const Segment& s) { return std::min(whole_speed(s.speed), whole_speed(s.recent_speed)); }

void confirm_range(Segment& s, std::uint64_t start, std::uint64_t length) {
  const std::uint64_t e = start > max_u64 - length ? max_u64 : start + length;
  std::uint64_t c = s.confirmed;
  if (start > c) {
    if (!s.pending) {
      s.pending = ByteSpan{start, e};
    } else if (!(start > s.pending->end || e < s.pending->start)) {
      s.pending = ByteSpan{std::min(start, s.pending->start), std::max(e, s.pending->end)};
    } else if (start < s.pending->start) {
      s.pending = ByteSpan{start, e};  // the span with the lower start stays
    }
  } else {
    c = std::max(c, e);
  }
  if (s.pending && s.pending->start <= c) {
    c = std::max(c, s.pending->end);
    s.pending.reset();
  }
  s.confirmed = std::min(c, std::max(s.start, s.end));
}

void hand_to_helper(Segment& s) {
  s.owner = s.helper;
  s.helper.reset();
  s.request_end = s.helper_request_end;
  s.helper_request_end = 0;
  s.request_opening = false;
  s.reserved_end = 0;
  s.retrying = false;
  // The speed was the old owner's connection; the new one is measured afresh.
  s.speed = 0.0;
  s.recent_speed = 0.0;
  s.sample_time.reset();
  s.speed_measured = false;
}

void sample_speed(Segment& s, Instant now) {
  if (!s.sample_time) {
    s.sample_time = now;
    s.sample_bytes = s.fetched;
  } else {
    const auto elapsed = now > *s.sample_time ? now - *s.sample_time : Instant::duration::zero();
    if (elapsed >= std::chrono::milliseconds(50)) {
      const double dt = std::chrono::duration<double>(elapsed).count();
      const std::uint64_t bytes = s.fetched > s.sample_bytes ? s.fetched - s.sample_bytes : 0;
      const double rate = static_cast<double>(bytes) / dt;
      s.speed = s.speed != 0.0 ? s.speed + (rate - s.speed) * (1.0 - std::exp(-dt / 2.0)) : rate;
      s.recent_speed = rate;
      s.speed_measured = true;
      s.sample_time = now;
      s.sample_bytes = s.fetched;
    }
  }
  s.peak_speed = std::max(s.peak_speed, whole_speed(s.speed));
}

}  // namespace nuvex::engine::segmented::detail
