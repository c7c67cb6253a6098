#pragma once

#include <cstdint>
#include <optional>

// How the tool's numbers become the probe's: each rule drops what is not a value of its kind.
namespace nuvex::video::probe::detail {

// A count (pixels, samples): finite and not negative, rounded half away from zero, at most 2^32 - 1.
std::optional<std::uint32_t> whole_count(std::optional<double> v);
// A rate (fps, kbit/s): kept unchanged when greater than 0.
std::optional<double> positive_rate(std::optional<double> v);
// A byte count: finite and greater than 0, rounded half away from zero, at most 2^64 - 1.
std::optional<std::uint64_t> byte_count(std::optional<double> v);
// Cut toward zero into the signed 32-bit range, saturating; NaN gives 0.
std::optional<std::int32_t> truncated_int32(std::optional<double> v);

}  // namespace nuvex::video::probe::detail
