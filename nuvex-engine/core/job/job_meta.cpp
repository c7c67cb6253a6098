/*
 * Turns raw progress reports into a smoothed speed and a time left. Each report passes through
 * record_progress, which compares it with the last sample kept in JobMeta, moves the average when
 * enough time has passed, and then derives the whole-number speed and the estimate from it.
 */
#include "nuvex-engine/core/job/job_meta.hpp"

#include <cmath>
#include <limits>

namespace nuvex::engine::core {

namespace {

constexpr double smoothing_seconds = 2.0;

std::uint64_t whole_speed(double average) {
  if (!(average > 0.0)) return 0;  // also NaN
  // The literal is 2^64, the first double too large for the result; converting it or anything
  // above would be undefined behaviour.
  if (average >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(average);
}

}  // namespace

std::optional<std::chrono::nanoseconds> time_left(std::optional<std::uint64_t> total, std::uint64_t downloaded,
                                                  std::uint64_t speed) {
  if (speed == 0 || !total) return std::nullopt;
  // Bytes beyond the total count as nothing left instead of wrapping round. With total 1000,
  // downloaded 250 and speed 300, 750 are left: 2 whole seconds, rest 150, so 2.5 s.
  const std::uint64_t left = *total > downloaded ? *total - downloaded : 0;
  const std::uint64_t whole = left / speed;
  const std::uint64_t rest = left % speed;
  constexpr std::uint64_t max_seconds =
      static_cast<std::uint64_t>(std::numeric_limits<std::chrono::nanoseconds::rep>::max() / 1'000'000'000) - 1;
  // Stopping here keeps the sum below from overflowing the 64-bit nanosecond count.
  if (whole >= max_seconds) return std::chrono::nanoseconds::max();
  // rest < speed, so the fraction is below one second; long double keeps it exact enough.
  const auto fraction = static_cast<std::int64_t>(static_cast<long double>(rest) * 1e9L / static_cast<long double>(speed));
  return std::chrono::seconds(whole) + std::chrono::nanoseconds(fraction);
}

void record_progress(JobMeta& meta, concurrency::Clock::time_point now, std::uint64_t downloaded,
                     std::optional<std::uint64_t> total, std::uint32_t active_connections, std::uint32_t connections) {
  const auto take_sample = [&] {
    meta.sample_time = now;
    meta.sample_bytes = downloaded;
  };
  if (!meta.sample_time) {
    take_sample();
  } else {
    const auto dt = now > *meta.sample_time ? now - *meta.sample_time : concurrency::Clock::duration::zero();
    const double seconds = std::chrono::duration<double>(dt).count();
    const std::uint64_t delta = downloaded > meta.sample_bytes ? downloaded - meta.sample_bytes : 0;
    using FirstRate = JobMeta::FirstRate;
    // Zero doubles as the mark for no figure, so a measured window without bytes leaves it at zero
    // and another full window follows.
    if (meta.average_speed == 0.0) {
      // No figure yet: wait for the first bytes, let their burst pass, then measure a full second.
      if (meta.first_rate == FirstRate::WaitingForBytes) {
        if (delta > 0) {
          meta.first_rate = FirstRate::Settling;
          take_sample();
        }
      } else if (meta.first_rate == FirstRate::Settling) {
        if (dt >= first_rate_settling) {
          meta.first_rate = FirstRate::Measuring;
          // Sampling afresh drops the burst's bytes from the measurement.
          take_sample();
        }
      } else if (dt >= first_rate_window) {
        meta.average_speed = static_cast<double>(delta) / seconds;
        take_sample();
      }
    } else if (dt >= progress_sample_interval) {
      const double rate = static_cast<double>(delta) / seconds;
      // The weight grows with the time elapsed, so uneven report gaps smooth alike. From 1000
      // towards a rate of 2000, a 2 s gap weighs about 0.63 and gives about 1632.
      meta.average_speed += (rate - meta.average_speed) * (1.0 - std::exp(-seconds / smoothing_seconds));
      take_sample();
    }
  }
  meta.speed = whole_speed(meta.average_speed);
  if (total) meta.total = total;
  meta.active_connections = active_connections;
  meta.connections = connections;
  // Comes last because it reads the speed and total just stored; a report without a total still
  // uses the earlier one.
  meta.eta = time_left(meta.total, downloaded, meta.speed);
}

}  // namespace nuvex::engine::core
