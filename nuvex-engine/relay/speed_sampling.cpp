/*
 * Turns the byte counters of the relay state into rates by comparing them with the sample the
 * previous pass left there, then leaves a new sample for the next pass. The first pass over a
 * download therefore gives no rate, only a baseline. USB is measured apart, from its own counter.
 */
#include "nuvex-engine/relay/speed_sampling.hpp"

#include <algorithm>

#include "nuvex-engine/relay/elapsed.hpp"

namespace nuvex::engine::relay {
namespace {

// Floor of the divisor: 500 bytes over 0.001 s would read as 500000 bytes a second, with the floor
// as 10000.
constexpr double kLeastSampleSecs = 0.05;
constexpr std::chrono::seconds kUsbActive{2};

// A counter that went back gives 0, since the unsigned difference would wrap to a huge number.
double rate_of(std::uint64_t now_bytes, std::uint64_t then_bytes, double secs) {
  return now_bytes > then_bytes ? static_cast<double>(now_bytes - then_bytes) / secs : 0.0;
}

}  // namespace

void sample_speeds(RelayState& state, Instant now, std::chrono::milliseconds interval) {
  if (state.speed_sample_at && !at_least_since(*state.speed_sample_at, now, interval)) return;
  state.speed_sample_at = now;

  double pc_total = 0;
  bool any_rate = false;
  for (auto& [id, record] : state.downloads) {
    if (record.finished_at) continue;
    const std::uint64_t written = record.written();
    const std::uint64_t phone = record.phone_bytes();
    const std::uint64_t pc_bytes = written > phone ? written - phone : 0;
    if (record.last_sample) {
      const double dt = std::max(seconds_since(record.last_sample->at, now), kLeastSampleSecs);
      const double pc_rate = rate_of(pc_bytes, record.last_sample->pc_bytes, dt);
      record.pc_rate = pc_rate;
      record.phone_rate = rate_of(phone, record.last_sample->phone_bytes, dt);
      if (pc_rate > 0) record.pc_active_secs += dt;
      // True when the outstanding bytes cover all that is left: total 100, written 60, outstanding
      // 40. The first test keeps the subtraction from wrapping.
      if (record.total_size > written && record.outstanding() >= record.total_size - written) {
        record.waiting_for_phone_secs += dt;
      }
      pc_total += pc_rate;
      any_rate = true;
    }
    record.last_sample = RateSample{now, pc_bytes, phone};
  }
  // None means no download had an earlier sample; 0 means they were measured and stood still.
  state.pc_speed = any_rate ? std::optional<double>(pc_total) : std::nullopt;

  if (state.usb_rate_sample && state.last_usb_activity && !at_least_since(*state.last_usb_activity, now, kUsbActive)) {
    const double dt = std::max(seconds_since(state.usb_rate_sample->at, now), kLeastSampleSecs);
    state.usb_rate = rate_of(state.usb_bytes, state.usb_rate_sample->bytes, dt);
  } else {
    state.usb_rate.reset();
  }
  // Renewed even while USB is idle, so the next rate never spreads over the idle time.
  state.usb_rate_sample = UsbRateSample{now, state.usb_bytes};
}

}  // namespace nuvex::engine::relay
