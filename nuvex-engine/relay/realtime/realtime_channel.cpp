#include "nuvex-engine/relay/realtime/realtime_channel.hpp"

#include <utility>  // before Boost.Asio (1.74 misses it with GCC 12)

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/beast/websocket/stream_base.hpp>

#include "nuvex-base/concurrency/oneshot.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-engine/http/client/tls_config.hpp"
#include "nuvex-engine/http/client/tls_context.hpp"
#include "nuvex-engine/relay/realtime/detail/channel_link.hpp"
#include "nuvex-engine/relay/realtime/detail/channel_session.hpp"
#include "nuvex-engine/relay/realtime/envelope.hpp"
#include "nuvex-engine/relay/realtime/realtime_endpoint.hpp"
#include "nuvex-engine/relay/realtime/tcp_connector.hpp"

namespace nuvex::engine::relay::realtime {
namespace {

using detail::ChannelSession;
namespace asio = detail::asio;
namespace beast = detail::beast;

constexpr std::string_view kTarget = "nuvex_engine::relay::realtime";

using StepDone = std::function<void(boost::system::error_code)>;

// The connection being made: the session and its io thread, torn down unless handed on.
class Connecting {
 public:
  explicit Connecting(ChannelOptions options) : session_(std::make_shared<ChannelSession>(std::move(options))) {}
  Connecting(const Connecting&) = delete;
  Connecting& operator=(const Connecting&) = delete;
  ~Connecting() {
    if (!handed_on_) tear_down();
  }

  ChannelSession& session() { return *session_; }
  const std::shared_ptr<ChannelSession>& shared() const { return session_; }

  bool start_io() {
    auto started = concurrency::spawn_detached("vandu-realtime", kTarget, [s = session_] { s->io.run(); });
    if (!started) return false;
    io_thread_.emplace(std::move(*started));
    return true;
  }

  // Runs `start` on the strand and waits, bounded by the step timeout on the options' clock,
  // for the `done` it is given. The error text, or none.
  std::optional<std::string> step(std::function<void(StepDone)> start, std::string_view timeout_text) {
    auto [tx, rx] = concurrency::make_oneshot<boost::system::error_code>();
    auto sender = std::make_shared<concurrency::OneshotSender<boost::system::error_code>>(std::move(tx));
    asio::post(session_->strand, [start = std::move(start), sender] { start([sender](boost::system::error_code ec) { (void)sender->send(ec); }); });
    const concurrency::Clock& clock = *session_->options.clock;
    auto got = rx.recv_until(clock, clock.now() + session_->options.step_timeout);
    if (!got) return std::string(timeout_text);
    if (*got) return got->message();
    return std::nullopt;
  }

  void hand_on() { handed_on_ = true; }

 private:
  void tear_down() {
    ChannelSession& s = *session_;
    s.work.reset();
    s.io.stop();
    if (io_thread_) (void)io_thread_->wait();
    // The session (and whatever a step left queued) goes with the last handle, here.
  }

  std::shared_ptr<ChannelSession> session_;
  std::optional<concurrency::TaskResult<void>> io_thread_;
  bool handed_on_ = false;
};

// The connection's TLS context: the engine's client policy with ALPN "http/1.1".
std::expected<asio::ssl::context, std::string> channel_tls(const ChannelOptions& options) {
  auto config = http::tls_client_config(options.ca_file);
  if (!config) return std::unexpected(config.error());
  config->alpn = {"http/1.1"};
  auto made = http::make_ssl_context(*config);
  if (!made) return std::unexpected(made.error());
  return asio::ssl::context(made->release());
}

}  // namespace

RealtimeChannel::RealtimeChannel(std::string topic, std::shared_ptr<detail::ChannelLink> link)
    : topic_(std::move(topic)), link_(std::move(link)) {}

std::expected<std::pair<RealtimeChannel, EventReceiver>, std::string> RealtimeChannel::connect(
    std::string_view base_url, std::string_view api_key, std::string_view user_id, std::string_view access_token,
    std::string_view presence_key, ChannelOptions options) {
  const RealtimeEndpoint endpoint = realtime_endpoint(base_url, api_key);
  std::shared_ptr<TcpConnector> connector = options.connector ? options.connector : std::make_shared<SystemConnector>();
  Connecting connecting(std::move(options));
  ChannelSession& s = connecting.session();
  if (!connecting.start_io()) return std::unexpected(std::string("cannot start the realtime thread"));

  if (auto failed = connecting.step(
          [&s, connector, name = endpoint.name, port = endpoint.port](StepDone done) {
            connector->async_connect(s.socket, name, port, std::move(done));
          },
          "Realtime connection timed out")) {
    return std::unexpected(*failed);
  }
  boost::system::error_code ignored;
  s.socket.set_option(asio::ip::tcp::no_delay(true), ignored);

  auto tls = channel_tls(s.options);
  if (!tls) return std::unexpected(tls.error());
  s.tls.emplace(std::move(*tls));
  if (!valid_server_name(endpoint.name)) return std::unexpected(std::string("invalid dns name"));
  s.ws.emplace(std::move(s.socket), *s.tls);
  if (auto peer = http::expect_peer_host(s.ws->next_layer().native_handle(), endpoint.name); !peer) {
    return std::unexpected(peer.error());
  }

  if (auto failed = connecting.step(
          [&s](StepDone done) { s.ws->next_layer().async_handshake(asio::ssl::stream_base::client, asio::bind_executor(s.strand, std::move(done))); },
          "Realtime TLS handshake timed out")) {
    return std::unexpected(*failed);
  }
  // Only what the handshake needs: no User-Agent.
  s.ws->set_option(beast::websocket::stream_base::decorator(
      [](beast::websocket::request_type& request) { request.erase(beast::http::field::user_agent); }));
  if (auto failed = connecting.step(
          [&s, host = endpoint.host, target = endpoint.target](StepDone done) {
            s.ws->async_handshake(host, target, asio::bind_executor(s.strand, std::move(done)));
          },
          "Realtime WebSocket handshake timed out")) {
    return std::unexpected(*failed);
  }
  // Bounds the closing handshake; the open connection itself has no idle limit.
  beast::websocket::stream_base::timeout limits{};
  limits.handshake_timeout = s.options.step_timeout;
  limits.idle_timeout = beast::websocket::stream_base::none();
  limits.keep_alive_pings = false;
  s.ws->set_option(limits);

  s.topic = "realtime:relay:" + std::string(user_id);
  auto [out_tx, out_rx] = concurrency::make_channel<std::string>();
  s.outgoing.emplace(std::move(out_rx));
  auto [events_tx, events_rx] = concurrency::make_bounded_channel<RealtimeEvent>(kEventQueueCapacity);

  s.sending = encode_join(s.topic, access_token, presence_key);
  if (auto failed = connecting.step(
          [&s](StepDone done) {
            s.ws->text(true);
            s.ws->async_write(asio::buffer(s.sending), asio::bind_executor(s.strand, [done = std::move(done)](boost::system::error_code ec, std::size_t) { done(ec); }));
          },
          "Realtime join timed out")) {
    return std::unexpected(*failed);
  }

  if (!detail::start_reader(connecting.shared(), std::move(events_tx))) {
    return std::unexpected(std::string("cannot start the realtime reader"));
  }
  auto ticker = detail::start_ticker(connecting.shared());
  if (!ticker) return std::unexpected(std::string("cannot start the realtime heartbeat"));
  connecting.hand_on();
  std::shared_ptr<ChannelSession> session = connecting.shared();
  auto link = std::make_shared<detail::ChannelLink>(
      std::move(out_tx), session->refs,
      [session] { asio::post(session->strand, [s = session.get()] { detail::pump_writer(*s); }); }, session->ticker_stop,
      std::move(*ticker));
  return std::pair<RealtimeChannel, EventReceiver>{RealtimeChannel(session->topic, std::move(link)), std::move(events_rx)};
}

std::string RealtimeChannel::encode(std::string_view event, json::Value payload) const {
  return encode_envelope(topic_, event, std::move(payload), link_->refs->fetch_add(1));
}

bool RealtimeChannel::queue(std::string_view event, json::Value payload) const {
  std::string text = encode(event, std::move(payload));
  if (!link_->outgoing || !link_->outgoing->send(std::move(text))) return false;
  link_->wake_writer();
  return true;
}

bool RealtimeChannel::broadcast(std::string_view event, json::Value payload) const {
  return queue("broadcast", json::Object{{"type", "broadcast"}, {"event", event}, {"payload", std::move(payload)}});
}

bool RealtimeChannel::track_presence(json::Value meta) const {
  return queue("presence", json::Object{{"type", "presence"}, {"event", "track"}, {"payload", std::move(meta)}});
}

bool RealtimeChannel::set_access_token(std::string_view token) const {
  return queue("access_token", json::Object{{"access_token", token}});
}

bool RealtimeChannel::is_closed() const { return !link_->outgoing || link_->outgoing->is_closed(); }

}  // namespace nuvex::engine::relay::realtime
