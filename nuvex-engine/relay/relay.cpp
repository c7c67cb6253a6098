#include "nuvex-engine/relay/relay.hpp"

#include <mutex>
#include <utility>
#include <stdexcept>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/relay/detail/log_target.hpp"
#include "nuvex-engine/relay/phone_status.hpp"
#include "nuvex-engine/relay/wall_time.hpp"

namespace nuvex::engine::relay {
Relay::Relay(RelayOptions options)
    : options_(std::move(options)),
      assignment_counter_(unix_millis(options_.wall())),
      control_counter_(assignment_counter_.load()) {}

const mtp::MtpWorker& Relay::usb() const {
  std::lock_guard lock(usb_mutex_);
  if (!usb_) usb_.emplace(options_.start_usb ? options_.start_usb() : mtp::start_mtp_worker());
  return *usb_;
}

void Relay::set_usb_starter(std::function<mtp::MtpWorker()> start) {
  std::lock_guard lock(usb_mutex_);
  if (!usb_) options_.start_usb = std::move(start);
}

Relay& Relay::global() {
  static Relay* relay = new Relay();  // never destroyed: detached relay tasks may outlive main
  return *relay;
}

void Relay::set_account(std::shared_ptr<RelayAccount> account) {
  if (account) enabled_.store(relay_switch_from_stored(account->load_value(std::string(kRelayEnabledKey))));
  {
    std::unique_lock lock(account_mutex_);
    account_ = std::move(account);
  }
  end_channel();
  notify_change();
}

std::shared_ptr<RelayAccount> Relay::account() const {
  std::shared_lock lock(account_mutex_);
  return account_;
}

void Relay::set_enabled(bool on) {
  enabled_.store(on);
  if (auto provider = account()) {
    provider->store_value(std::string(kRelayEnabledKey),
                          on ? std::optional<std::string>(std::string(kRelayEnabledOn)) : std::nullopt);
  }
}

std::vector<PairedPhone> Relay::paired_phones() const {
  auto provider = account();
  return provider ? load_paired_phones(*provider) : std::vector<PairedPhone>{};
}

Relay::StateGuard Relay::lock_state() const {
  auto guard = state_.lock();
  if (!guard) {
    log::error(detail::kRelayLogTarget, "relay lock broken", {{"lock", "relay state lock"}});
    throw std::logic_error("relay state lock");
  }
  return std::move(*guard);
}

std::optional<json::Value> Relay::fresh_phone_status(const RelayState& state) const {
  return relay::fresh_phone_status(state, clock().now(), options_.timings.status_fresh);
}

const json::Value* Relay::fresh_status_in(const RelayState& state) const {
  return relay::fresh_status_in(state, clock().now(), options_.timings.status_fresh);
}

std::string Relay::phone_independence(const RelayState& state) { return relay::phone_independence(state); }

std::optional<std::string> Relay::usable_phone() const {
  if (!enabled()) return std::nullopt;
  StateGuard state = lock_state();
  if (!state->active_phone) return std::nullopt;
  const std::string& id = state->active_phone->device_id;
  if (!state->presence.contains(id) || !state->usb.contains(id) || state->paused) return std::nullopt;
  const json::Value* status = fresh_status_in(*state);
  if (status == nullptr || !status_ready(*status)) return std::nullopt;
  if (phone_independence(*state) == "likely_same" && !state->same_network_acknowledged) return std::nullopt;
  return id;
}

bool Relay::is_disabled_for(std::string_view download_id) const {
  return lock_state()->disabled.contains(download_id);
}

std::optional<realtime::RealtimeChannel> Relay::channel() const {
  std::shared_lock lock(channel_mutex_);
  if (!channel_ || channel_->is_closed()) return std::nullopt;
  return channel_;
}

std::stop_token Relay::store_channel(std::optional<realtime::RealtimeChannel> channel) {
  std::optional<realtime::RealtimeChannel> previous;
  std::stop_token ended;
  {
    std::unique_lock lock(channel_mutex_);
    previous = std::exchange(channel_, std::move(channel));
    channel_ended_ = std::stop_source();
    ended = channel_ended_.get_token();
  }
  // The previous handle goes outside the lock: dropping the last one wakes its writer.
  return ended;
}

void Relay::end_channel() {
  std::optional<realtime::RealtimeChannel> previous;
  {
    std::unique_lock lock(channel_mutex_);
    previous = std::exchange(channel_, std::nullopt);
    channel_ended_.request_stop();
  }
  previous.reset();  // outside the lock: the last handle's end waits for its heartbeat ticks
}

void Relay::release_channel(const realtime::RealtimeChannel& own) {
  std::optional<realtime::RealtimeChannel> previous;
  {
    std::unique_lock lock(channel_mutex_);
    if (channel_ && channel_->same_channel(own)) previous = std::exchange(channel_, std::nullopt);
  }
}

}  // namespace nuvex::engine::relay
