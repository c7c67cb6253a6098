#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/segmented/range_source.hpp"

// A scriptable range source for tests of the segmented code. The file's bytes follow
// `pattern_byte`, so whatever lands on disk can be checked byte for byte.
//
// Each `open_range` takes the next scripted answer (from the responder hook, else from the queue);
// with none scripted it serves the requested range in blocks of `block_size` and ends it. Delays
// and stalls run on the injected clock (use a ManualClock and `wait_blocked` to step through them).
namespace nuvex::engine::segmented::testing {

std::byte pattern_byte(std::uint64_t offset);
std::vector<std::byte> pattern_bytes(std::uint64_t start, std::size_t n);

// One scripted event of an opened stream.
struct Step {
  enum class Kind { Data, Empty, Delay, Fail, End, Hang };
  Kind kind = Kind::Data;
  std::uint64_t bytes = 0;                  // Data: how many pattern bytes, from the stream's offset
  concurrency::Clock::duration delay{};     // Delay: wait this long (a stall if past the deadline)
  std::optional<FetchFailure> failure;      // Fail

  static Step data(std::uint64_t n) { return {Kind::Data, n, {}, {}}; }
  static Step empty() { return {Kind::Empty, 0, {}, {}}; }
  static Step wait(concurrency::Clock::duration d) { return {Kind::Delay, 0, d, {}}; }
  static Step fail(FetchFailure f) { return {Kind::Fail, 0, {}, std::move(f)}; }
  static Step end() { return {Kind::End, 0, {}, {}}; }
  // Never delivers again: the caller's deadline (or stop) ends the wait.
  static Step hang() { return {Kind::Hang, 0, {}, {}}; }
};

// The answer to one `open_range`.
struct ScriptedOpen {
  std::optional<FetchFailure> failure;         // the open itself fails
  concurrency::Clock::duration open_delay{};   // the open takes this long (stop ends it)
  enum class Report { Requested, None, Value } report = Report::Requested;
  std::uint64_t reported_end = 0;              // with Report::Value
  std::vector<Step> steps;                     // played first
  bool serve_rest = true;                      // afterwards: the rest of the range, then its end
};

// Helpers for scripted failures.
FetchFailure failure(RetryClass c, EngineError error, std::optional<std::chrono::milliseconds> retry_after = {});
// A failure of a source that cannot serve this download now.
FetchFailure unavailable(EngineError error);

struct OpenRequest {
  std::size_t source = 0;  // which source of the hub (in creation order)
  std::uint64_t start = 0;
  std::optional<std::uint64_t> end;
  bool operator==(const OpenRequest&) const = default;
};

// What several fake sources of one download share: the file, the script and the request log.
class FakeSourceHub : public std::enable_shared_from_this<FakeSourceHub> {
 public:
  using Responder = std::function<std::optional<ScriptedOpen>(const OpenRequest&)>;

  static std::shared_ptr<FakeSourceHub> create(const concurrency::Clock& clock, std::uint64_t file_size,
                                               std::size_t block_size = 16 * 1024);

  // A new source (one per worker).
  std::unique_ptr<RangeSource> make_source();

  void script(ScriptedOpen answer);         // queued answers, used in order by any source
  void set_responder(Responder responder);  // asked first; none from it falls back to the queue
  void set_piecewise(bool on);
  void set_file_size(std::uint64_t size);

  std::vector<OpenRequest> requests() const;
  std::size_t open_count() const;
  // Streams alive now (not yet destroyed).
  std::size_t live_streams() const;
  // Pattern bytes handed out in blocks so far.
  std::uint64_t bytes_served() const;

  const concurrency::Clock& clock() const { return clock_; }
  bool piecewise() const;

 private:
  friend class FakeRangeSource;
  friend class FakeRangeStream;
  FakeSourceHub(const concurrency::Clock& clock, std::uint64_t file_size, std::size_t block_size);

  ScriptedOpen next_answer(const OpenRequest& request);

  const concurrency::Clock& clock_;
  std::size_t block_size_;
  mutable std::mutex mutex_;
  std::uint64_t file_size_;
  bool piecewise_ = true;
  Responder responder_;
  std::deque<ScriptedOpen> queue_;
  std::vector<OpenRequest> requests_;
  std::size_t sources_ = 0;
  std::size_t live_streams_ = 0;
  std::uint64_t served_ = 0;
};

// A hub with one source, for tests that need a single `RangeSource`.
std::unique_ptr<RangeSource> make_fake_source(const std::shared_ptr<FakeSourceHub>& hub);

}  // namespace nuvex::engine::segmented::testing
