#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/guarded.hpp"
#include "nuvex-base/concurrency/wake_signal.hpp"
#include "nuvex-engine/relay/mtp/mtp_worker.hpp"
#include "nuvex-engine/relay/realtime/realtime_channel.hpp"
#include "nuvex-engine/relay/relay_account.hpp"
#include "nuvex-engine/relay/relay_state.hpp"
#include "nuvex-engine/relay/relay_timings.hpp"
#include "nuvex-engine/relay/stored_values.hpp"

namespace nuvex::engine::relay {

using WallClock = std::function<std::chrono::system_clock::time_point()>;

struct RelayOptions {
  const concurrency::Clock* clock = &concurrency::steady_clock();
  WallClock wall = [] { return std::chrono::system_clock::now(); };
  RelayTimings timings{};
  // Starts the USB worker on its first use (none: the libmtp worker).
  std::function<mtp::MtpWorker()> start_usb{};
};

// The relay: the account provider, the relay state, the change notifier, the channel handle and
// the counters. Locks, never nested except as said: "account lock" before "chan lock"; the
// "chan lock" is never taken under the "relay state lock", and the provider is never called
// under it. A relay lock broken by a holder that threw ends each later operation that takes it
// with a `std::logic_error` whose message is the lock's name (the operation's task ends there).
// The account and chan locks cannot break: their holders only copy or swap a handle.
class Relay {
 public:
  using StateGuard = concurrency::Guarded<RelayState>::Guard;

  explicit Relay(RelayOptions options = {});
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  // The program's one relay, made by the first caller on the system clocks.
  static Relay& global();

  // Installs (or removes) the account provider: loads the switch from "relay-enabled" when one is
  // given, ends the stored channel (`end_channel`) and wakes the notifier.
  void set_account(std::shared_ptr<RelayAccount> account);
  std::shared_ptr<RelayAccount> account() const;

  // The switch, kept as "relay-enabled" through the provider when one is installed.
  void set_enabled(bool on);
  bool enabled() const { return enabled_.load(); }

  // The phones of "relay-phones"; empty without a provider or a readable list.
  std::vector<PairedPhone> paired_phones() const;

  StateGuard lock_state() const;

  // The active phone's status while fresh; `state` is the locked state.
  std::optional<json::Value> fresh_phone_status(const RelayState& state) const;
  // The same, in place in `state` (null when there is none).
  const json::Value* fresh_status_in(const RelayState& state) const;
  // The active phone's network independence ("unknown" when not known); `state` is locked.
  static std::string phone_independence(const RelayState& state);

  // The active phone's id when the relay may give it work now.
  std::optional<std::string> usable_phone() const;
  bool is_disabled_for(std::string_view download_id) const;

  // A copy of the stored channel handle, none when the slot is empty or the channel's writer
  // has ended.
  std::optional<realtime::RealtimeChannel> channel() const;
  // Stores the handle in the slot, dropping any before it. The token is asked to stop when this
  // handle is ended through `end_channel`, so its event task lets its own copy go.
  std::stop_token store_channel(std::optional<realtime::RealtimeChannel> channel);
  // Empties the slot and tells the stored channel's event task to drop its copy, so the last copy
  // goes and the writer closes the connection (signing out, another account).
  void end_channel();
  // Empties the slot only while it holds a copy of `own` (an ended channel's task leaving).
  void release_channel(const realtime::RealtimeChannel& own);

  // The change notifier the service loop waits on.
  concurrency::WakeSignal& changes() const { return changes_; }
  void notify_change() const { changes_.signal(); }

  // Ids of new assignments and sequence numbers of control messages; both counters start at the
  // Unix time in milliseconds of the relay's creation, so they never repeat across restarts. An
  // assignment takes the counter's value before the increment, a control message the value after.
  std::uint64_t next_assignment_id() { return assignment_counter_.fetch_add(1); }
  std::uint64_t next_control_seq() { return control_counter_.fetch_add(1) + 1; }

  // The per-download accounting of relayed ranges; each takes the "relay state lock" unless it is
  // given the locked state, and wakes the notifier only after releasing it.
  void begin_download(const std::string& download_id, DownloadStart start);
  // The next chunk's size for the download, 0 when the phone is offered nothing now.
  std::uint64_t chunk_size_for(std::string_view download_id) const;
  // How many relay workers the download should keep while `running` run (0 to 3).
  std::uint64_t should_offload(std::string_view download_id, std::uint64_t running) const;
  struct AssignedRange {
    std::uint64_t assignment_id = 0;
    concurrency::Receiver<RelayChunkMessage> messages;
  };
  AssignedRange assign_range(const std::string& download_id, const json::Value& source, std::uint64_t start,
                             std::uint64_t end);
  void set_chunk_state(const std::string& download_id, std::uint64_t assignment_id, ChunkState state);
  void record_handback(std::uint64_t bytes, double seconds);
  // Bytes arrived from the phone over USB now: the relay-wide byte count and the last USB data.
  void note_usb_data(std::uint64_t bytes);
  // The bytes of the chunk received from the phone so far.
  void set_chunk_received(const std::string& download_id, std::uint64_t assignment_id, std::uint64_t bytes);
  void commit_range(const std::string& download_id, std::uint64_t assignment_id);
  // Once per assignment; ignored after a commit.
  void release_range(const std::string& download_id, std::uint64_t assignment_id, std::string_view reason);
  void expire_lease(RelayState& state, const RangeKey& key, std::string_view reason) const;
  void abort_leases(std::string_view reason);
  void abort_leases(RelayState& state, std::string_view reason) const;
  void sample_speeds(RelayState& state) const;
  void finish_download(const std::string& download_id, bool completed);

  // The process's one USB worker, started by the first caller.
  const mtp::MtpWorker& usb() const;
  // How the USB worker starts (a loopback outbox in place of the cable); only before its first
  // use, after which it changes nothing.
  void set_usb_starter(std::function<mtp::MtpWorker()> start);

  // True for the one caller that starts the service loop.
  bool claim_service_start() { return !service_started_.exchange(true); }

  const concurrency::Clock& clock() const { return *options_.clock; }
  std::chrono::system_clock::time_point wall_now() const { return options_.wall(); }
  const RelayTimings& timings() const { return options_.timings; }

 private:
  RelayOptions options_;
  mutable std::shared_mutex account_mutex_;  // "account lock"
  std::shared_ptr<RelayAccount> account_;
  concurrency::Guarded<RelayState> state_{"relay state lock"};
  mutable concurrency::WakeSignal changes_;
  mutable std::shared_mutex channel_mutex_;  // "chan lock"
  std::optional<realtime::RealtimeChannel> channel_;
  std::stop_source channel_ended_;  // of the stored handle
  std::atomic<std::uint64_t> assignment_counter_;
  std::atomic<std::uint64_t> control_counter_;
  std::atomic<bool> enabled_{false};
  std::atomic<bool> service_started_{false};
  mutable std::mutex usb_mutex_;  // "usb worker lock": the worker's start only
  mutable std::optional<mtp::MtpWorker> usb_;
};

}  // namespace nuvex::engine::relay
