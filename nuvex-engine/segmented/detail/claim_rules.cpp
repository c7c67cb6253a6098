#include "nuvex-engine/segmented/detail/claim_rules.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nuvex::engine::segmented::detail {

namespace {

constexpr std::uint64_t max_u64 = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturating_double(std::uint64_t v) { return v > max_u64 / 2 ? max_u64 : v * 2; }

// Time left in seconds for a moving segment; infinite for a stalled one.
double seconds_left(std::uint64_t remaining, std::uint64_t speed) {
  if (speed == 0) return std::numeric_limits<double>::infinity();
  return static_cast<double>(remaining) / static_cast<double>(speed);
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

std::optional<std::uint64_t> split_point(const Segment& s, std::uint64_t min_split) {
  if (!s.owner || s.helper || !s.end_known() || s.finished()) return std::nullopt;
  const std::uint64_t left = s.end - s.position;
  if (left < saturating_double(min_split)) return std::nullopt;

  const std::uint64_t mid = (s.position + left / 2) / split_alignment * split_alignment;
  const std::uint64_t r = round_up_aligned(s.request_end);
  std::uint64_t m = (mid < r && r < s.end && s.end - r >= min_split) ? r : mid;
  if (s.reserved_end > s.position) {
    m = std::max(m, round_up_aligned(s.reserved_end));
    if (m >= s.end || s.end - m < min_split) return std::nullopt;
  }
  if (!(s.position < m && m < s.end)) return std::nullopt;
  return m;
}

std::optional<SplitChoice> pick_split(const std::vector<Segment>& segments, std::uint64_t min_split) {
  std::optional<SplitChoice> best;
  std::uint64_t best_piece = 0;
  for (SegmentIndex i = 0; i < segments.size(); ++i) {
    const auto m = split_point(segments[i], min_split);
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

std::optional<SegmentIndex> pick_slow_segment(const std::vector<Segment>& segments) {
  std::vector<std::uint64_t> peaks;
  for (const Segment& s : segments) {
    if (s.peak_speed != 0) peaks.push_back(s.peak_speed);
  }
  if (peaks.empty()) return std::nullopt;
  std::sort(peaks.begin(), peaks.end());
  const std::uint64_t median = peaks[peaks.size() / 2];
  if (median == 0) return std::nullopt;

  std::optional<SegmentIndex> best;
  double best_t = 0.0;
  for (SegmentIndex i = 0; i < segments.size(); ++i) {
    const Segment& s = segments[i];
    if (!s.owner || s.helper || s.finished() || !s.end_known() || s.reserved_end > s.position) continue;
    const std::uint64_t remaining = s.end - s.position;
    const std::uint64_t speed = whole_speed(s.speed);
    const double t = seconds_left(remaining, speed);
    const bool slow = (speed == 0 || t > 3.0) &&
                      t > 4.0 * static_cast<double>(remaining) / static_cast<double>(median);
    if (!slow) continue;
    // Times are never NaN here, so plain comparison is the total order (infinity above all).
    if (!best || t >= best_t) {
      best = i;
      best_t = t;
    }
  }
  return best;
}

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
      s.sample_time = now;
      s.sample_bytes = s.fetched;
    }
  }
  s.peak_speed = std::max(s.peak_speed, whole_speed(s.speed));
}

}  // namespace nuvex::engine::segmented::detail
