#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/relay/realtime/realtime_event.hpp"

namespace nuvex::engine::relay::realtime {

namespace detail {
struct ChannelLink;
}  // namespace detail

class TcpConnector;

inline constexpr std::size_t kEventQueueCapacity = 256;

using EventReceiver = concurrency::Receiver<RealtimeEvent>;

struct ChannelOptions {
  // The clock of the step bounds and the heartbeat; it must outlive the connect call and every
  // copy of the handle (the last copy's end waits for the heartbeat ticks to stop).
  const concurrency::Clock* clock = &concurrency::steady_clock();
  // Trusted roots in place of the system's (a self-hosted service, tests).
  std::optional<std::filesystem::path> ca_file;
  // Bounds resolving plus connecting, and each of the TLS handshake, the WebSocket handshake and
  // the join's send.
  std::chrono::milliseconds step_timeout{15000};
  std::chrono::milliseconds heartbeat{25000};
  // Opens the TCP connection; none: the system's resolver and a connect to each address.
  std::shared_ptr<TcpConnector> connector;
  // Observers (tests): told after the reader took each text frame from the connection, and once
  // the writer has ended.
  std::function<void()> on_frame_read;
  std::function<void()> on_writer_ended;
};

// The handle of one realtime connection, joined to the account's relay topic. Its operations
// encode and queue, never wait, and may be called from any thread; copies share the queue, and
// the connection's writer ends (closing the WebSocket) once the last copy is gone.
class RealtimeChannel {
 public:
  // Connects to the account service's realtime endpoint and writes the join; whether the server
  // took it comes later as `Joined` or `Closed`. The error is the failing step's text.
  static std::expected<std::pair<RealtimeChannel, EventReceiver>, std::string> connect(
      std::string_view base_url, std::string_view api_key, std::string_view user_id, std::string_view access_token,
      std::string_view presence_key, ChannelOptions options = {});

  // Queue a broadcast, a presence track or a new access token. False once the writer has ended
  // (the message is dropped).
  bool broadcast(std::string_view event, json::Value payload) const;
  bool track_presence(json::Value meta) const;
  bool set_access_token(std::string_view token) const;

  // The envelope of `event` under the next ref.
  std::string encode(std::string_view event, json::Value payload) const;

  // Whether the writer has ended, so nothing queued would be sent.
  bool is_closed() const;
  // Whether both handles are copies of one connection's handle.
  bool same_channel(const RealtimeChannel& other) const { return link_ == other.link_; }
  const std::string& topic() const { return topic_; }

 private:
  RealtimeChannel(std::string topic, std::shared_ptr<detail::ChannelLink> link);
  bool queue(std::string_view event, json::Value payload) const;

  std::string topic_;
  std::shared_ptr<detail::ChannelLink> link_;
};

}  // namespace nuvex::engine::relay::realtime
