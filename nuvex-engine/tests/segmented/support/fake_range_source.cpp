/*
 * Stands in for a remote server: a hub decides how each open is answered, a source turns that
 * answer into a failure or a stream, and the stream plays its scripted steps before serving the
 * rest of its range. The bytes are computed from their file offset, so a test can check them
 * without stored data. Sources and streams share the hub, which keeps the request log and counters
 * under one mutex. Delays run on the clock given to the hub and are waited out without holding
 * that mutex, so the test can read the counters meanwhile.
 */
#include "nuvex-engine/tests/segmented/support/fake_range_source.hpp"

#include <algorithm>

namespace nuvex::engine::segmented::testing {

// Offset 0 gives 11, offset 1 gives 142 and offset 65536 gives 18. A shift by whole pages leaves
// the first term unchanged modulo 256, so the page term is what tells neighbouring pages apart.
std::byte pattern_byte(std::uint64_t offset) {
  // Varies with every byte and with the 64 KiB page, so misplaced blocks show.
  return static_cast<std::byte>((offset * 131u + (offset >> 16) * 7u + 11u) & 0xFFu);
}

std::vector<std::byte> pattern_bytes(std::uint64_t start, std::size_t n) {
  std::vector<std::byte> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = pattern_byte(start + i);
  return out;
}

FetchFailure failure(RetryClass c, EngineError error, std::optional<std::chrono::milliseconds> retry_after) {
  return FetchFailure{std::move(error), retry_after, c};
}

// Unlike failure() it sets the last field to true and carries no retry delay.
FetchFailure unavailable(EngineError error) { return FetchFailure{std::move(error), std::nullopt, RetryClass::MayMend, true}; }

namespace {

enum class Waited { Reached, Stopped };

// Waits on `clock` until `target` or a stop.
Waited wait_on(const concurrency::Clock& clock, concurrency::Clock::time_point target, std::stop_token stop) {
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock lock(m);
  // The predicate stays false and nobody else knows this condition variable, so the wait ends only
  // at the target or on a stop. If both have happened, the stop wins.
  clock.wait_until(lock, cv, target, stop, [] { return false; });
  return stop.stop_requested() ? Waited::Stopped : Waited::Reached;
}

}  // namespace

// A Data step is cut at the file size but not at `limit_`, which bounds only the part served after
// the steps, so a script can deliver more than was asked for.
class FakeRangeStream final : public RangeStream {
 public:
  FakeRangeStream(std::shared_ptr<FakeSourceHub> hub, std::uint64_t start, std::uint64_t limit,
                  std::vector<Step> steps, bool serve_rest)
      : hub_(std::move(hub)), offset_(start), limit_(limit), steps_(steps.begin(), steps.end()),
        serve_rest_(serve_rest), filler_(std::max<std::size_t>(hub_->block_size_ * 8, 1 << 20)) {
    std::lock_guard guard(hub_->mutex_);
    ++hub_->live_streams_;
  }

  ~FakeRangeStream() override {
    std::lock_guard guard(hub_->mutex_);
    --hub_->live_streams_;
  }

  NextBlock next_block(std::chrono::steady_clock::time_point deadline, std::stop_token stop) override {
    if (stop.stop_requested()) return Stopped{};
    const auto& clock = hub_->clock_;
    for (;;) {
      // Blocks left over from an earlier serve() go out before the next step, which keeps the
      // bytes in file order.
      if (!ready_.empty()) {
        Block b = ready_.front();
        ready_.pop_front();
        return b;
      }
      if (steps_.empty()) {
        if (!serve_rest_ || offset_ >= limit_) return RangeEnd{};
        return serve(std::min<std::uint64_t>(hub_->block_size_, limit_ - offset_));
      }
      Step step = std::move(steps_.front());
      steps_.pop_front();
      switch (step.kind) {
        case Step::Kind::Data:
          return serve(step.bytes);
        case Step::Kind::Empty:
          return Block{};
        case Step::Kind::Fail:
          return *step.failure;
        case Step::Kind::End:
          return RangeEnd{};
        case Step::Kind::Delay: {
          const auto target = clock.now() + step.delay;
          // The step is already off the queue. With a delay of 10 s and a deadline 5 s away, the
          // call stalls at 5 s and the next call goes on with the following step instead of the
          // rest of the delay.
          if (target > deadline) {
            if (wait_on(clock, deadline, stop) == Waited::Stopped) return Stopped{};
            return StallTimeout{};
          }
          if (wait_on(clock, target, stop) == Waited::Stopped) return Stopped{};
          break;
        }
        case Step::Kind::Hang:
          if (wait_on(clock, deadline, stop) == Waited::Stopped) return Stopped{};
          return StallTimeout{};
      }
    }
  }

 private:
  // Data that crosses a slab boundary comes back as several blocks: the first is returned and the
  // others queue in `ready_`.
  NextBlock serve(std::uint64_t n) {
    std::uint64_t file_size;
    {
      std::lock_guard guard(hub_->mutex_);
      file_size = hub_->file_size_;
    }
    // The offset is compared first because the unsigned subtraction would wrap past the end. With
    // a size of 100, an offset of 90 and 64 bytes asked for, 10 are served.
    n = offset_ >= file_size ? 0 : std::min(n, file_size - offset_);
    const auto bytes = pattern_bytes(offset_, static_cast<std::size_t>(n));
    std::vector<Block> blocks;
    filler_.append(bytes, blocks);
    offset_ += n;
    {
      std::lock_guard guard(hub_->mutex_);
      hub_->served_ += n;
    }
    if (blocks.empty()) return Block{};
    ready_.insert(ready_.end(), blocks.begin() + 1, blocks.end());
    return blocks.front();
  }

  std::shared_ptr<FakeSourceHub> hub_;
  std::uint64_t offset_;
  std::uint64_t limit_;
  std::deque<Step> steps_;
  bool serve_rest_;
  SlabFiller filler_;
  std::deque<Block> ready_;
};

class FakeRangeSource final : public RangeSource {
 public:
  FakeRangeSource(std::shared_ptr<FakeSourceHub> hub, std::size_t number) : hub_(std::move(hub)), number_(number) {}

  OpenResult open_range(std::uint64_t start, std::optional<std::uint64_t> end, std::stop_token stop) override {
    const OpenRequest request{number_, start, end};
    // The request is logged before the delay, so open_count() already includes connections that
    // are still being made.
    ScriptedOpen answer = hub_->next_answer(request);
    if (answer.open_delay > concurrency::Clock::duration::zero()) {
      if (wait_on(hub_->clock_, hub_->clock_.now() + answer.open_delay, stop) == Waited::Stopped) return Stopped{};
    }
    if (stop.stop_requested()) return Stopped{};
    if (answer.failure) return *answer.failure;
    std::uint64_t file_size;
    {
      std::lock_guard guard(hub_->mutex_);
      file_size = hub_->file_size_;
    }
    // A request without an end runs to the end of the file, and one that goes past it is cut
    // there.
    const std::uint64_t limit = std::min(end.value_or(file_size), file_size);
    OpenedRange opened;
    // The reported end is chosen apart from `limit`, so a script can announce a range other than
    // the one it serves.
    switch (answer.report) {
      case ScriptedOpen::Report::Requested:
        opened.reported_end = end;
        break;
      case ScriptedOpen::Report::None:
        break;
      case ScriptedOpen::Report::Value:
        opened.reported_end = answer.reported_end;
        break;
    }
    opened.stream = std::make_unique<FakeRangeStream>(hub_, start, limit, std::move(answer.steps), answer.serve_rest);
    return opened;
  }

  bool piecewise() const override { return hub_->piecewise(); }

 private:
  std::shared_ptr<FakeSourceHub> hub_;
  std::size_t number_;
};

FakeSourceHub::FakeSourceHub(const concurrency::Clock& clock, std::uint64_t file_size, std::size_t block_size)
    : clock_(clock), block_size_(std::max<std::size_t>(block_size, 1)), file_size_(file_size) {}

std::shared_ptr<FakeSourceHub> FakeSourceHub::create(const concurrency::Clock& clock, std::uint64_t file_size,
                                                     std::size_t block_size) {
  return std::shared_ptr<FakeSourceHub>(new FakeSourceHub(clock, file_size, block_size));
}

// Sources are numbered from 0 in order of creation. Each shares ownership of the hub, which must
// therefore itself be held by a shared pointer.
std::unique_ptr<RangeSource> FakeSourceHub::make_source() {
  std::size_t number;
  {
    std::lock_guard guard(mutex_);
    number = sources_++;
  }
  return std::make_unique<FakeRangeSource>(shared_from_this(), number);
}

std::unique_ptr<RangeSource> make_fake_source(const std::shared_ptr<FakeSourceHub>& hub) { return hub->make_source(); }

void FakeSourceHub::script(ScriptedOpen answer) {
  std::lock_guard guard(mutex_);
  queue_.push_back(std::move(answer));
}

void FakeSourceHub::set_responder(Responder responder) {
  std::lock_guard guard(mutex_);
  responder_ = std::move(responder);
}

void FakeSourceHub::set_piecewise(bool on) {
  std::lock_guard guard(mutex_);
  piecewise_ = on;
}

void FakeSourceHub::set_file_size(std::uint64_t size) {
  std::lock_guard guard(mutex_);
  file_size_ = size;
}

bool FakeSourceHub::piecewise() const {
  std::lock_guard guard(mutex_);
  return piecewise_;
}

std::vector<OpenRequest> FakeSourceHub::requests() const {
  std::lock_guard guard(mutex_);
  return requests_;
}

std::size_t FakeSourceHub::open_count() const {
  std::lock_guard guard(mutex_);
  return requests_.size();
}

std::size_t FakeSourceHub::live_streams() const {
  std::lock_guard guard(mutex_);
  return live_streams_;
}

std::uint64_t FakeSourceHub::bytes_served() const {
  std::lock_guard guard(mutex_);
  return served_;
}

// The responder is asked first; if it is unset or returns nothing, the scripted queue is used in
// order, and an empty queue gives a default answer.
ScriptedOpen FakeSourceHub::next_answer(const OpenRequest& request) {
  Responder responder;
  {
    std::lock_guard guard(mutex_);
    requests_.push_back(request);
    // Copied under the lock so that it can be called after the lock is released, which lets a
    // responder use the hub without deadlock.
    responder = responder_;
  }
  if (responder) {
    if (auto answer = responder(request)) return std::move(*answer);  // called without the lock
  }
  std::lock_guard guard(mutex_);
  if (queue_.empty()) return ScriptedOpen{};
  ScriptedOpen answer = std::move(queue_.front());
  queue_.pop_front();
  return answer;
}

}  // namespace nuvex::engine::segmented::testing
