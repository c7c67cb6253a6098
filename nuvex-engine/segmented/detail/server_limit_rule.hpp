#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "nuvex-base/concurrency/clock.hpp"

// What the supervisor learns when a server refuses one of a download's connections. Pure: the
// counts and instants are handed in, so the rule is tested as a table in virtual time.
namespace nuvex::engine::segmented::detail {

// A download's connections to its server as the supervisor sees them.
struct ConnectionCounts {
  std::uint64_t open = 0;      // workers holding an opened connection (answered)
  std::uint64_t awaiting = 0;  // workers whose request is out and not yet answered
  // The most workers that held an opened connection at once since the refusal. Workers that
  // leave before the judgement (no work left near the end, one too many retiring) were still
  // allowed by the server.
  std::uint64_t most_open = 0;
};

// The judgement of a refusal, from the connections of the moment.
struct LimitJudgement {
  enum class Kind {
    Await,  // requests are still out: the server's answers to them tell the limit; judge again later
    Keep,   // at least the connections wanted were open: the limit stays as it is
    Learn,  // the server allows `connections`
  };
  Kind kind = Kind::Keep;
  std::uint64_t connections = 0;  // with Learn
  bool operator==(const LimitJudgement&) const = default;
};

// The connections a refusing server allows are the most it kept open at once from the refusal
// until every request that was out then has been answered: a refusal judged earlier, while the
// other connections of the batch are still waiting for their heads, would take a server allowing
// 3 for one allowing 1, and one judged by the connections left at the end would take the workers
// that have since run out of work for a lower limit. At least 1; Learn only below `effective`,
// the connections the download wants now.
LimitJudgement judge_refusal(ConnectionCounts counts, std::uint64_t effective);

// When the limit is probed upwards again after a refusal, and the probe interval after it.
struct ProbePlan {
  concurrency::Clock::time_point next_probe;
  concurrency::Clock::duration interval;
  bool operator==(const ProbePlan&) const = default;
};

// A Retry-After puts the next probe at least the longest interval (300 s) out, and no sooner
// than it asks; the interval doubles after each refusal, up to 300 s. Saturates instead of
// wrapping for a huge Retry-After.
ProbePlan probe_after_refusal(concurrency::Clock::time_point now, concurrency::Clock::duration interval,
                              std::optional<std::chrono::milliseconds> retry_after);

// The longest probe interval.
inline constexpr std::chrono::seconds longest_probe_interval{300};

}  // namespace nuvex::engine::segmented::detail
