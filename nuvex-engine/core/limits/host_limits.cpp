/*
 * Admits connections per host by counting slots under one mutex and comparing them with a limit
 * worked out afresh at each check. A successful acquire returns a slot object that shares
 * ownership of the limiter and gives its count back when destroyed or assigned over. Callers that
 * find the host full sleep on a single notifier shared by all hosts and repeat the whole check
 * after each wake.
 */
#include "nuvex-engine/core/limits/host_limits.hpp"

#include <algorithm>

namespace nuvex::engine::core {

namespace {

std::uint64_t cap_value(std::optional<std::uint16_t> cap) {
  // None and 0 both become the largest value, so the slot comparison and the minimum need no
  // special case.
  return cap && *cap > 0 ? *cap : HostLimits::kNoLimit;
}

std::uint64_t memory_millis(std::chrono::nanoseconds memory) {
  // A memory of 0 makes a learned limit expire at once, because no age is below zero.
  if (memory.count() <= 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(memory).count());
}

}  // namespace

// Moving empties the other slot's pointer, which turns its later release into a no-op; the count
// is thus given back once.
HostSlot::HostSlot(HostSlot&& other) noexcept
    : host_(std::move(other.host_)), limits_(std::move(other.limits_)), active_(std::exchange(other.active_, false)) {}

HostSlot& HostSlot::operator=(HostSlot&& other) noexcept {
  if (this != &other) {
    // The slot held so far goes back before its host and limiter are overwritten.
    release();
    host_ = std::move(other.host_);
    limits_ = std::move(other.limits_);
    active_ = std::exchange(other.active_, false);
  }
  return *this;
}

HostSlot::~HostSlot() { release(); }

void HostSlot::set_active(bool active) {
  if (!limits_ || active == active_) return;
  active_ = active;
  limits_->set_active(host_, active);
}

void HostSlot::release() {
  if (!limits_) return;
  // Passing the active flag lets both counts drop under one lock.
  limits_->release(host_, active_);
  limits_.reset();
  active_ = false;
}

HostLimits::HostLimits(std::optional<std::uint16_t> cap, std::chrono::nanoseconds memory,
                       const concurrency::Clock& clock)
    : cap_(cap_value(cap)), memory_ms_(memory_millis(memory)), clock_(&clock) {}

std::shared_ptr<HostLimits> HostLimits::create(std::optional<std::uint16_t> per_host_cap,
                                               std::chrono::nanoseconds learned_memory,
                                               const concurrency::Clock& clock) {
  return std::shared_ptr<HostLimits>(new HostLimits(per_host_cap, learned_memory, clock));
}

// A caller passing an entry must hold the mutex, since the entry lives in the guarded map.
std::uint64_t HostLimits::effective_limit(const Entry* entry) const {
  const std::uint64_t cap = cap_.load();
  if (!entry || !entry->learned) return cap;
  const auto now = clock_->now();
  // A report stamped later than this reading gets age zero, not a negative age.
  const auto age = now > entry->learned->at ? now - entry->learned->at : concurrency::Clock::duration::zero();
  // A memory beyond what a clock duration can hold outlasts every age.
  const std::uint64_t memory = memory_ms_.load();
  // The largest millisecond count that still fits a signed 64-bit nanosecond value; the test for
  // it comes first so that the comparison with the age cannot overflow.
  constexpr std::uint64_t kLongestComparable = INT64_MAX / 1'000'000;
  const bool fresh = memory > kLongestComparable || age < std::chrono::milliseconds(static_cast<std::int64_t>(memory));
  // A learned limit can only tighten the cap: with a cap of 8, learning 3 gives 3 and learning 12
  // gives 8.
  return fresh ? std::min(entry->learned->limit, cap) : cap;
}

std::optional<HostSlot> HostLimits::acquire(std::string_view host, std::stop_token stop) {
  while (true) {
    // The ticket is taken before the count is checked, so that a release between the check and the
    // wait is not missed.
    const auto ticket = wake_.ticket();
    {
      std::lock_guard guard(mutex_);
      auto it = hosts_.find(host);
      if (it == hosts_.end()) it = hosts_.emplace(std::string(host), Entry{}).first;
      if (it->second.counts.slots < effective_limit(&it->second)) {
        ++it->second.counts.slots;
        return HostSlot(std::string(host), shared_from_this());
      }
    }
    ++waiting_;
    const bool woken = wake_.wait(ticket, stop);
    --waiting_;
    // Nothing to undo on a stop, as a slot is counted only on the path that returns it.
    if (!woken) return std::nullopt;
  }
}

std::optional<std::uint64_t> HostLimits::limit_for(std::string_view host) const {
  std::lock_guard guard(mutex_);
  auto it = hosts_.find(host);
  const std::uint64_t limit = effective_limit(it == hosts_.end() ? nullptr : &it->second);
  if (limit == kNoLimit) return std::nullopt;
  return limit;
}

void HostLimits::record_server_limit(std::string_view host, std::uint64_t connections) {
  const auto now = clock_->now();
  {
    std::lock_guard guard(mutex_);
    auto it = hosts_.find(host);
    if (it == hosts_.end()) it = hosts_.emplace(std::string(host), Entry{}).first;
    // A new report replaces the earlier one, even a stricter one, and restarts its age.
    it->second.learned = Learned{std::max<std::uint64_t>(connections, 1), now};
  }
  wake_.notify_all();
}

void HostLimits::update(std::optional<std::uint16_t> per_host_cap, std::chrono::nanoseconds learned_memory) {
  // Both values are stored before the wake, so woken waiters check against the new settings.
  cap_.store(cap_value(per_host_cap));
  memory_ms_.store(memory_millis(learned_memory));
  wake_.notify_all();
}

HostLimits::Counts HostLimits::counts(std::string_view host) const {
  std::lock_guard guard(mutex_);
  auto it = hosts_.find(host);
  return it == hosts_.end() ? Counts{} : it->second.counts;
}

void HostLimits::set_active(const std::string& host, bool active) {
  std::lock_guard guard(mutex_);
  auto& counts = hosts_[host].counts;
  if (active) {
    ++counts.active;
  } else if (counts.active > 0) {
    --counts.active;
  }
}

void HostLimits::release(const std::string& host, bool active) {
  {
    std::lock_guard guard(mutex_);
    auto& counts = hosts_[host].counts;
    // The counts are unsigned, and the tests keep them from wrapping below zero.
    if (counts.slots > 0) --counts.slots;
    if (active && counts.active > 0) --counts.active;
  }
  // Waiters for different hosts share this notifier, so waking just one could pick a waiter whose
  // host is still full.
  wake_.notify_all();
}

}  // namespace nuvex::engine::core
