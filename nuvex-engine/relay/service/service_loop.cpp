/*
 * Drives the relay's periodic work from a single loop. Each tick checks the account, and when a
 * user is signed in it keeps the channel, token, network facts and USB map up to date before
 * moving pairing, sync and chunk pickup forward; speed sampling and a wait close the tick. Channel
 * events are handled on separate tasks that meet the loop through the relay's locked state and
 * wake it early through the notifier. The loop can run on the caller's thread or be started on a
 * task of its own.
 */
#include "nuvex-engine/relay/service/service_loop.hpp"

#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/relay/detail/log_target.hpp"
#include "nuvex-engine/relay/elapsed.hpp"
#include "nuvex-engine/relay/netinfo/network_adapters.hpp"
#include "nuvex-engine/relay/phone_liveness.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/service/channel_events.hpp"
#include "nuvex-engine/relay/service/chunk_pickup.hpp"
#include "nuvex-engine/relay/service/pairing_completion.hpp"
#include "nuvex-engine/relay/wire/coordination.hpp"
#include "nuvex-engine/relay/wire/pairing.hpp"

namespace nuvex::engine::relay::service {

namespace {

inline constexpr std::string_view kChannelUnavailable = "Coordination channel unavailable: ";

// A channel event task the loop started.
using EventTask = concurrency::ScopedTask<void>;

// The timestamps and the task list have no lock because the loop's own thread alone uses them.
// Event tasks capture `this` but reach no member except `relay_`.
class ServiceLoop {
 public:
  // now() reads the clock through `relay_`, so `relay_` has to be declared, and thereby
  // initialized, before `last_token_refresh_`.
  ServiceLoop(Relay& relay, ServiceLoopOptions options, std::stop_token stop)
      : relay_(relay), options_(std::move(options)), stop_(std::move(stop)), last_token_refresh_(now()) {
    if (!options_.read_network) options_.read_network = [] { return netinfo::read_pc_network(); };
  }

  ~ServiceLoop() {
    // Every task is told first, so their ends overlap; dropping the list joins them.
    for (auto& task : tasks_) task.request_stop();
  }

  void run() {
    while (!stop_.stop_requested()) tick();
  }

 private:
  Instant now() const { return relay_.clock().now(); }

  // A time never set counts as overdue, which makes the first signed-in tick read the network and
  // scan USB at once.
  static bool more_than(const std::optional<Instant>& since, Instant now, std::chrono::milliseconds limit) {
    return !since || more_than_since(*since, now, limit);
  }

  void tick() {
    std::shared_ptr<RelayAccount> account = relay_.account();
    if (!account || !account->user_id()) {
      // Gives up this tick's share of the account now, so the loop does not hold it through the
      // wait below.
      account.reset();
      signed_out();
    } else {
      signed_in(account);
    }
    // Speeds are sampled whether or not a user is signed in.
    state_pass();
    if (options_.on_tick) options_.on_tick();
    wait();
  }

  void signed_out() {
    relay_.end_channel();
    auto state = relay_.lock_state();
    state->channel_joined = false;
    state->active_phone.reset();
    state->pending_pairing.reset();
  }

  void signed_in(const std::shared_ptr<RelayAccount>& share) {
    RelayAccount& account = *share;
    if (!relay_.channel()) {
      connect(share);
      // Connecting has just used a fresh token, so the renewal interval starts over. After a
      // failed connect the time does not matter, since the missing channel leads back to this
      // branch on the next tick.
      last_token_refresh_ = now();
    } else if (more_than_since(last_token_refresh_, now(), relay_.timings().token_renewal)) {
      refresh_token(account);
    }
    if (more_than(last_network_check_, now(), relay_.timings().network_facts)) refresh_network();
    // Pairing is started right after a scan, so it sees the current USB map and runs at the scan's
    // pace instead of on each tick. Pickup further down relies on the same map to know that the
    // phone is attached.
    if (usb_scan_due()) {
      scan_usb();
      wire::start_pairing(relay_, account);
    }
    complete_pairing(relay_, account, wire::relay_channel_sink(relay_));
    wire::build_sync_message(relay_, account);
    pick_up_chunks(relay_, stop_);
    check_phone_liveness(relay_);
  }

  void connect(const std::shared_ptr<RelayAccount>& share) {
    RelayAccount& account = *share;
    auto user = account.user_id();
    auto token = account.fresh_access_token();
    // Without a user or a token the attempt ends with no pause and no error text; the next tick
    // tries again.
    if (!user || !token) return;
    auto [base_url, api_key] = account.service_endpoint();
    auto opened = realtime::RealtimeChannel::connect(base_url, api_key, *user, *token, account.device_id(),
                                                     options_.channel);
    if (!opened) {
      // The error is shown before the pause, and the lock is already free while sleeping. With the
      // defaults, retries are spaced by the 3000 ms pause plus a tick wait of up to 900 ms.
      relay_.lock_state()->channel_error = std::string(kChannelUnavailable) + opened.error();
      (void)concurrency::sleep_for(relay_.clock(), relay_.timings().connect_pause, stop_);
      return;
    }
    auto& [channel, events] = *opened;
    // Must come before the handle is moved into the task, and before the task starts, so that the
    // slot already holds this channel when the task comes to release it. The returned token
    // signals that the relay has let this channel go.
    std::stop_token ended = relay_.store_channel(channel);
    start_events(ChannelTask{std::move(channel), std::move(events), account.device_id(), options_.app_version, share},
                 std::move(ended));
  }

  void start_events(ChannelTask task, std::stop_token ended) {
    // Finished tasks are swept out when a new one is about to start, so reconnects do not make the
    // list grow without end.
    std::erase_if(tasks_, [](const EventTask& t) { return t.ended(); });
    auto started = concurrency::spawn_scoped(
        "vandu-relay-ev", detail::kRelayLogTarget,
        [this, task = std::move(task), ended = std::move(ended)](std::stop_token stop) mutable {
          // Either the relay letting the channel go or the loop's own end stops the task.
          std::stop_source either;
          // The event receiver takes a single token, so both requests are joined into one source.
          // A request made before this point is not lost: a stop_callback on an already stopped
          // token runs at once. The callbacks are declared after the source they refer to, so they
          // are destroyed before it.
          std::stop_callback on_end(ended, [&] { either.request_stop(); });
          std::stop_callback on_stop(stop, [&] { either.request_stop(); });
          relay_channel_events(std::move(task), relay_, either.get_token());
        });
    if (!started) {
      log::warn(detail::kRelayLogTarget, "channel event task did not start", {{"error", started.error().message}});
      // Nobody would read this channel's events, so the slot is emptied and the next signed-in
      // tick can connect anew.
      relay_.end_channel();
      return;
    }
    tasks_.push_back(std::move(*started));
  }

  void refresh_token(RelayAccount& account) {
    auto token = account.fresh_access_token();
    auto channel = relay_.channel();
    if (token && channel) (void)channel->set_access_token(*token);
    // The interval restarts whether or not a token was obtained and set.
    last_token_refresh_ = now();
  }

  void refresh_network() {
    // Read into a local first, so the state lock is held just for the move and not while the
    // adapters are queried.
    netinfo::PcNetwork facts = options_.read_network();
    relay_.lock_state()->pc_network = std::move(facts);
    last_network_check_ = now();
  }

  bool usb_scan_due() const {
    // The guard is a temporary that ends with this statement. With the defaults, a scan made 4 s
    // ago is due again while nothing is attached (3 s) but not while a phone is (6 s).
    const bool attached = !relay_.lock_state()->usb.empty();
    return more_than(last_usb_scan_, now(),
                     attached ? relay_.timings().usb_scan_attached : relay_.timings().usb_scan);
  }

  void scan_usb() {
    auto phones = relay_.usb().scan_until(relay_.clock(), now() + relay_.timings().usb_call_bound, stop_);
    std::map<std::string, std::string> attached;
    for (auto& phone : phones) attached.emplace(std::move(phone.device_id), std::move(phone.name));
    // The whole map is replaced, so an unplugged phone disappears, and one dropped after a failed
    // outbox listing returns if the scan finds it.
    relay_.lock_state()->usb = std::move(attached);
    // Taken after the scan, so a slow scan does not eat into the pause before the next.
    last_usb_scan_ = now();
  }

  void state_pass() {
    // The overload taking the state is meant for a held lock, which the guard above provides until
    // the function returns.
    auto state = relay_.lock_state();
    relay_.sample_speeds(*state);
  }

  void wait() {
    (void)relay_.changes().wait_until(relay_.clock(), now() + relay_.timings().loop_tick, stop_);
  }

  Relay& relay_;
  ServiceLoopOptions options_;
  std::stop_token stop_;
  std::optional<Instant> last_usb_scan_;
  std::optional<Instant> last_network_check_;
  Instant last_token_refresh_;
  // Declared last and so destroyed first: the tasks are joined while `relay_`, which they reach
  // through `this`, still exists.
  std::vector<EventTask> tasks_;
};

}  // namespace

void relay_service_loop(Relay& relay, ServiceLoopOptions options, std::stop_token stop) {
  // A refused claim returns before a loop is built, so no tick runs.
  if (!relay.claim_service_start()) return;
  ServiceLoop loop(relay, std::move(options), std::move(stop));
  loop.run();
}

std::expected<concurrency::ScopedTask<void>, std::string> start_relay_service(Relay& relay, ServiceLoopOptions options) {
  // The task keeps a reference to the relay, so the relay must outlive the returned task. The
  // options are moved into it, and the lambda is mutable so they can be moved on to the loop.
  auto started = concurrency::spawn_scoped("vandu-relay", detail::kRelayLogTarget,
                                           [&relay, options = std::move(options)](std::stop_token stop) mutable {
                                             relay_service_loop(relay, std::move(options), std::move(stop));
                                           });
  if (!started) return std::unexpected(started.error().message);
  return std::move(*started);
}

}  // namespace nuvex::engine::relay::service
