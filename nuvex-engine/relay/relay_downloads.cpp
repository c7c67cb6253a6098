/*
 * Wraps the accounting functions over a RelayState so that callers on different threads can use
 * them: a public call takes the state lock, reads the clock where a time is needed, and passes
 * both to a free function that does the work. Two changes, a newly assigned range and a commit
 * that took effect, also signal the relay's notifier once the lock is free. Overloads that take a
 * RelayState& are for callers already holding the lock and do not lock again.
 */
#include <utility>

#include "nuvex-engine/relay/chunk_accounting.hpp"
#include "nuvex-engine/relay/offload.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/speed_sampling.hpp"

// The relay's accounting operations: the lock, the clock and the notifier around the accounting
// over the state.
namespace nuvex::engine::relay {

void Relay::begin_download(const std::string& download_id, DownloadStart start) {
  // The relay:: qualifier is needed because the member of the same name hides the free function.
  // The guard is a temporary, so the lock lasts until the call returns.
  relay::begin_download(*lock_state(), clock().now(), timings().record_kept, download_id, std::move(start));
}

std::uint64_t Relay::chunk_size_for(std::string_view download_id) const {
  StateGuard state = lock_state();
  // The guard has a name so that the phone status and the download records are read under one lock
  // and belong to the same moment.
  return relay::chunk_size_for(*state, download_id, fresh_status_in(*state));
}

std::uint64_t Relay::should_offload(std::string_view download_id, std::uint64_t running) const {
  // Asked before the lock is taken; without a usable phone the answer is 0 and no target is worked
  // out.
  if (!usable_phone()) return 0;
  StateGuard state = lock_state();
  return offload_target(*state, download_id, running, fresh_status_in(*state));
}

Relay::AssignedRange Relay::assign_range(const std::string& download_id, const json::Value& source, std::uint64_t start,
                                         std::uint64_t end) {
  const std::uint64_t id = next_assignment_id();
  // The id is drawn first because it goes both into the lease's key and back to the caller. The
  // lock ends with this statement, so the notifier below runs without it.
  AssignedRange assigned{id, open_lease(*lock_state(), clock().now(), {download_id, id}, source, start, end)};
  notify_change();
  return assigned;
}

void Relay::set_chunk_state(const std::string& download_id, std::uint64_t assignment_id, ChunkState state) {
  relay::set_chunk_state(*lock_state(), clock().now(), {download_id, assignment_id}, state);
}

void Relay::record_handback(std::uint64_t bytes, double seconds) { relay::record_handback(*lock_state(), bytes, seconds); }

void Relay::note_usb_data(std::uint64_t bytes) { relay::note_usb_data(*lock_state(), clock().now(), bytes); }

void Relay::set_chunk_received(const std::string& download_id, std::uint64_t assignment_id, std::uint64_t bytes) {
  relay::set_chunk_received(*lock_state(), {download_id, assignment_id}, bytes);
}

void Relay::commit_range(const std::string& download_id, std::uint64_t assignment_id) {
  // The guard is destroyed when the condition has been evaluated, so waiters are woken after the
  // lock is released. A commit that reports false wakes nobody.
  if (relay::commit_range(*lock_state(), clock().now(), {download_id, assignment_id})) notify_change();
}

void Relay::release_range(const std::string& download_id, std::uint64_t assignment_id, std::string_view reason) {
  relay::release_range(*lock_state(), clock().now(), {download_id, assignment_id}, reason);
}

void Relay::expire_lease(RelayState& state, const RangeKey& key, std::string_view reason) const {
  relay::expire_lease(state, clock().now(), key, reason);
}

// Picks the member overload below, which expects the lock to be held.
void Relay::abort_leases(std::string_view reason) { abort_leases(*lock_state(), reason); }

void Relay::abort_leases(RelayState& state, std::string_view reason) const {
  relay::abort_leases(state, clock().now(), reason);
}

void Relay::sample_speeds(RelayState& state) const { relay::sample_speeds(state, clock().now(), timings().speed_sample); }

void Relay::finish_download(const std::string& download_id, bool completed) {
  relay::finish_download(*lock_state(), clock().now(), download_id, completed);
}

}  // namespace nuvex::engine::relay
