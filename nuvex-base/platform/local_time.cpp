#include "nuvex-base/platform/local_time.hpp"

#include <time.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace nuvex::platform {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

// The zone's offset from UTC at an instant, in seconds; none when the C library cannot say.
std::optional<std::int64_t> utc_offset_at(std::int64_t unix_seconds) {
  const auto t = static_cast<time_t>(unix_seconds);
  struct tm fields {};
  if (::localtime_r(&t, &fields) == nullptr) return std::nullopt;
  return static_cast<std::int64_t>(fields.tm_gmtoff);
}

// The local time as if it were UTC: seconds since the epoch of the wall-clock reading.
std::int64_t wall_seconds(const LocalDateTime& time) {
  const auto day = std::chrono::sys_days(time.date).time_since_epoch();
  return std::chrono::duration_cast<seconds>(day).count() +
         std::chrono::floor<seconds>(time.time_of_day).count();
}

}  // namespace

LocalDateTime local_at(std::chrono::year_month_day date, std::chrono::seconds time_of_day) {
  return LocalDateTime{date, std::chrono::duration_cast<std::chrono::nanoseconds>(time_of_day)};
}

LocalDateTime to_local(system_clock::time_point instant) {
  const auto whole = std::chrono::floor<seconds>(instant);
  const auto fraction = std::chrono::duration_cast<std::chrono::nanoseconds>(instant - whole);
  const auto offset = utc_offset_at(whole.time_since_epoch().count());
  if (!offset) return LocalDateTime{std::chrono::year_month_day(std::chrono::sys_days{}), {}};
  const auto wall = whole + seconds(*offset);
  const auto day = std::chrono::floor<std::chrono::days>(wall);
  return LocalDateTime{std::chrono::year_month_day(day), std::chrono::nanoseconds(wall - day) + fraction};
}

LocalResolution resolve_local(const LocalDateTime& time) {
  // An instant t shows the wall time W when t + offset(t) == W. The offsets in force a day before
  // and a day after W (zone changes lie further apart) give every candidate; each is checked.
  const auto wall = wall_seconds(time);
  const auto fraction = time.time_of_day - std::chrono::floor<seconds>(time.time_of_day);
  std::array<std::optional<std::int64_t>, 2> offsets = {utc_offset_at(wall - 86'400), utc_offset_at(wall + 86'400)};
  std::vector<std::int64_t> hits;
  for (const auto& offset : offsets) {
    if (!offset) continue;
    const auto candidate = wall - *offset;
    const auto actual = utc_offset_at(candidate);
    if (actual && candidate + *actual == wall && std::ranges::find(hits, candidate) == hits.end()) {
      hits.push_back(candidate);
    }
  }
  std::ranges::sort(hits);
  const auto instant = [&](std::int64_t s) {
    return system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(seconds(s) + fraction));
  };
  if (hits.empty()) return local::Missing{};
  if (hits.size() == 1) return local::Unique{instant(hits[0])};
  return local::Ambiguous{instant(hits.front()), instant(hits.back())};
}

}  // namespace nuvex::platform
