/*
 * Writes lines to stdout under one lock and queues events under another, so a slow write does not
 * hold up a search of the queue. `add` prints before it queues, so an event's line is already out
 * when `take` can return it.
 */
#include "tools/vandu-core-harness/event_log.hpp"

#include <algorithm>
#include <cstdio>

namespace nuvex::tools::core_harness {

void EventLog::print(std::string_view line) {
  std::lock_guard lock(print_mutex_);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void EventLog::add(std::string type, std::string envelope) {
  print(envelope);
  {
    std::lock_guard lock(mutex_);
    untaken_.push_back({std::move(type), std::move(envelope)});
  }
  added_.notify_all();
}

std::optional<std::string> EventLog::take(std::string_view type, std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  auto match = [&] { return std::find_if(untaken_.begin(), untaken_.end(), [&](const Seen& s) { return s.type == type; }); };
  // The queue is searched before the first wait, so an event already there is returned even when
  // the deadline has passed. Each wake-up searches again, because `notify_all` wakes waiters of
  // every type.
  if (!added_.wait_until(lock, deadline, [&] { return match() != untaken_.end(); })) return std::nullopt;
  auto it = match();
  std::string envelope = std::move(it->envelope);
  untaken_.erase(it);
  return envelope;
}

}  // namespace nuvex::tools::core_harness
