#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-engine/relay/realtime/tcp_connector.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "support/realtime_fixture.hpp"

namespace nuvex::engine::relay::test {
namespace {

using namespace std::chrono_literals;
using namespace realtime::events;
using realtime::RealtimeEvent;
using testing::account_service::RealtimeFault;

json::Value json_of(std::string_view text) { return *json::parse(text); }

std::string closed_text(const RealtimeEvent& event) {
  const auto* closed = std::get_if<Closed>(&event);
  return closed != nullptr ? closed->text : std::string("(not Closed)");
}

// Connects to 127.0.0.1:port whatever the name, so the name reaches the TLS step.
class LoopbackConnector final : public realtime::TcpConnector {
 public:
  explicit LoopbackConnector(std::uint16_t port) : port_(port) {}
  void async_connect(boost::asio::ip::tcp::socket& socket, const std::string&, std::uint16_t,
                     std::function<void(boost::system::error_code)> done) override {
    socket.async_connect({boost::asio::ip::make_address("127.0.0.1"), port_}, std::move(done));
  }

 private:
  std::uint16_t port_;
};

// Never finishes.
class SilentConnector final : public realtime::TcpConnector {
 public:
  void async_connect(boost::asio::ip::tcp::socket&, const std::string&, std::uint16_t,
                     std::function<void(boost::system::error_code)>) override {}
};

std::uint16_t port_of(const std::string& endpoint) {
  return static_cast<std::uint16_t>(std::stoi(endpoint.substr(endpoint.rfind(':') + 1)));
}

TEST_F(RealtimeTest, TheJoinGoesFirstAndRefsFollowTheQueue) {
  concurrency::ManualClock clock;
  auto opts = options();
  opts.clock = &clock;
  auto [channel, events] = open_joined("pc-device", opts);
  ASSERT_TRUE(channel.broadcast("first", json::Object{{"n", 1}}));
  ASSERT_TRUE(service->wait_for_realtime([](const auto& frames) { return frames.size() >= 2; }));
  ASSERT_TRUE(clock.wait_blocked(1));  // the heartbeat ticks
  clock.advance(25s);
  ASSERT_TRUE(service->wait_for_realtime([](const auto& frames) { return frames.size() >= 3; }));
  ASSERT_TRUE(channel.track_presence(json::Object{{"name", "PC"}}));
  ASSERT_TRUE(channel.set_access_token(token));
  ASSERT_TRUE(service->wait_for_realtime([](const auto& frames) { return frames.size() >= 5; }));

  const auto frames = frames_of(1);
  ASSERT_EQ(frames.size(), 5u);
  EXPECT_EQ(frames[0], R"({"event":"phx_join","join_ref":"1","payload":{"access_token":")" + token +
                           R"(","config":{"broadcast":{"ack":false,"self":false},"presence":{"key":"pc-device"},"private":true}},"ref":"1","topic":"realtime:relay:user-1"})");
  EXPECT_EQ(frames[1], R"({"event":"broadcast","join_ref":"1","payload":{"event":"first","payload":{"n":1},"type":"broadcast"},"ref":"2","topic":"realtime:relay:user-1"})");
  EXPECT_EQ(frames[2], R"({"event":"heartbeat","payload":{},"ref":"3","topic":"phoenix"})");
  EXPECT_EQ(frames[3], R"({"event":"presence","join_ref":"1","payload":{"event":"track","payload":{"name":"PC"},"type":"presence"},"ref":"4","topic":"realtime:relay:user-1"})");
  EXPECT_EQ(frames[4], R"({"event":"access_token","join_ref":"1","payload":{"access_token":")" + token +
                           R"("},"ref":"5","topic":"realtime:relay:user-1"})");

  // The key travels in the query, the token only inside the join; no header beyond the handshake's.
  const auto upgrades = service->requests_for("/realtime/v1/websocket");
  ASSERT_EQ(upgrades.size(), 1u);
  EXPECT_EQ(upgrades[0].target, "/realtime/v1/websocket?apikey=" + service->api_key() + "&vsn=1.0.0");
  EXPECT_EQ(upgrades[0].status, 101);
  EXPECT_FALSE(upgrades[0].header("user-agent"));
  EXPECT_FALSE(upgrades[0].header("authorization"));
}

TEST_F(RealtimeTest, ServerMessagesBecomeEventsAsTheReaderTableSays) {
  auto [channel, events] = open_joined("pc-device");
  const std::string topic = kTopic;
  const std::string frames[] = {
      R"({"topic":")" + topic + R"(","event":"phx_reply","ref":"1","payload":{"status":"ok"}})",
      R"({"topic":")" + topic + R"(","event":"system","payload":{"status":"ok","message":"Subscribed"}})",
      R"({"topic":")" + topic + R"(","event":"broadcast","payload":{"event":12,"payload":{"a":1}}})",
      R"({"topic":")" + topic + R"(","event":"broadcast","payload":{"event":"sync"}})",
      R"({"topic":")" + topic + R"(","event":"presence_diff","payload":{"joins":{"p":{"metas":[{"i":1},{"i":2},{"i":3}]}}}})",
      R"({"topic":")" + topic + R"(","event":"presence_diff","payload":{"leaves":{"z":{},"b":{}},"joins":{}}})",
      R"({"topic":")" + topic + R"(","event":"system","payload":{"status":"error"}})",
  };
  for (const std::string& frame : frames) ASSERT_TRUE(service->realtime_send("pc-device", frame));
  EXPECT_EQ(next(events), RealtimeEvent(Joined{}));  // a second Joined
  EXPECT_EQ(next(events), RealtimeEvent(Broadcast{"", json_of(R"({"a":1})")}));  // system "ok" gave nothing
  EXPECT_EQ(next(events), RealtimeEvent(Broadcast{"sync", json::Value()}));
  EXPECT_EQ(next(events), RealtimeEvent(PresenceJoin{{{"p", json_of(R"({"i":1})")}}}));
  EXPECT_EQ(next(events), RealtimeEvent(PresenceLeave{{"b", "z"}}));
  EXPECT_EQ(next(events), RealtimeEvent(PresenceJoin{}));
  EXPECT_EQ(closed_text(next(events)), "Realtime: null");
  EXPECT_EQ(events.recv_for(concurrency::steady_clock(), 10s).error(), concurrency::WaitError::closed);
}

TEST_F(RealtimeTest, AJoinWithAnUnknownTokenIsRefused) {
  token = "at-not-issued";
  auto [channel, events] = open("pc-device");
  EXPECT_EQ(closed_text(next(events)), R"(Realtime join refused: {"reason":"Invalid token"})");
  EXPECT_EQ(events.recv_for(concurrency::steady_clock(), 10s).error(), concurrency::WaitError::closed);
}

TEST_F(RealtimeTest, AJoinWithAnExpiredTokenIsRefused) {
  token = *service->issue_session(kUser, 0s).find("access_token")->as_string();
  auto [channel, events] = open("pc-device");
  EXPECT_EQ(closed_text(next(events)), R"(Realtime join refused: {"reason":"Invalid token"})");
}

struct FaultCase {
  const char* name;
  RealtimeFault fault;
  const char* closed;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class RealtimeFaults : public RealtimeTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(RealtimeFaults, EndTheChannelOnceWithTheirText) {
  auto [channel, events] = open_joined("pc-device");
  // Ignored frames first: another topic's and a binary one.
  ASSERT_TRUE(service->realtime_fault("pc-device", RealtimeFault::other_topic));
  ASSERT_TRUE(service->realtime_fault("pc-device", RealtimeFault::binary_frame));
  ASSERT_TRUE(service->realtime_fault("pc-device", GetParam().fault));
  EXPECT_EQ(closed_text(next(events)), GetParam().closed);
  EXPECT_EQ(events.recv_for(concurrency::steady_clock(), 10s).error(), concurrency::WaitError::closed);
}

INSTANTIATE_TEST_SUITE_P(
    Realtime, RealtimeFaults,
    ::testing::Values(FaultCase{"phx_error", RealtimeFault::phx_error, "Realtime channel error"},
                      FaultCase{"phx_close", RealtimeFault::phx_close, "Realtime channel closed"},
                      FaultCase{"system_error", RealtimeFault::system_error, R"(Realtime: "Something went wrong")"},
                      FaultCase{"close_frame", RealtimeFault::close_frame, "Realtime connection closed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RealtimeTest, WithoutAConsumerTheReaderStopsAt256Events) {
  Counter frames_read;
  concurrency::ManualClock clock;  // no heartbeat
  auto opts = options();
  opts.clock = &clock;
  opts.on_frame_read = [&] { frames_read.add(); };
  auto [channel, events] = open("pc-device", opts);
  ASSERT_TRUE(service->wait_for_realtime([](const auto& frames) { return !frames.empty(); }));
  // The join reply and the presence state, then 300 broadcasts.
  ASSERT_TRUE(frames_read.wait_for_at_least(2));
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(service->realtime_send(
        "pc-device", R"({"topic":"realtime:relay:user-1","event":"broadcast","payload":{"event":"n","payload":)" +
                         std::to_string(i) + "}}"));
  }
  ASSERT_TRUE(frames_read.wait_for_at_least(257));
  EXPECT_EQ(events.queued(), realtime::kEventQueueCapacity);
  // The writer goes on meanwhile; the reader has read no further.
  ASSERT_TRUE(channel.broadcast("still-writing", json::Object{}));
  ASSERT_TRUE(service->wait_for_realtime([](const auto& frames) { return frames.size() >= 2; }));
  EXPECT_EQ(frames_read.value(), 257u);

  EXPECT_EQ(next(events), RealtimeEvent(Joined{}));
  EXPECT_TRUE(std::holds_alternative<PresenceState>(next(events)));
  for (int i = 0; i < 300; ++i) ASSERT_EQ(next(events), RealtimeEvent(Broadcast{"n", json::Value(i)})) << i;
}

TEST_F(RealtimeTest, QueueingAnswersTrueUntilTheWritersSendFailed) {
  Counter writer_ended;
  concurrency::ManualClock clock;
  auto opts = options();
  opts.clock = &clock;
  opts.on_writer_ended = [&] { writer_ended.add(); };
  auto [channel, events] = open_joined("pc-device", opts);
  ASSERT_TRUE(service->realtime_fault("pc-device", RealtimeFault::close_frame));
  EXPECT_EQ(closed_text(next(events)), "Realtime connection closed");
  EXPECT_FALSE(channel.is_closed());
  EXPECT_TRUE(channel.broadcast("after-close", json::Object{}));
  ASSERT_TRUE(writer_ended.wait_for_at_least(1));
  EXPECT_TRUE(channel.is_closed());
  EXPECT_FALSE(channel.broadcast("dropped", json::Object{}));
  EXPECT_FALSE(channel.set_access_token(token));
}

TEST_F(RealtimeTest, QueueingNeverWaitsWhileTheServerReadsNothing) {
  Counter writer_ended;
  auto opts = options();
  opts.on_writer_ended = [&] { writer_ended.add(); };
  auto [channel, events] = open_joined("pc-device", opts);
  ASSERT_TRUE(service->realtime_fault("pc-device", RealtimeFault::stop_reading));
  ASSERT_TRUE(service->wait_for_realtime([](const auto& frames) { return frames.size() >= 1; }));
  // Far more than the connection's buffers hold: the queue takes it all at once.
  const json::Value bulk = std::string(64 * 1024, 'x');
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(channel.broadcast("bulk", bulk)) << i;
  EXPECT_FALSE(channel.is_closed());
  service->stop();  // the connection ends under the stuck write
  EXPECT_TRUE(std::holds_alternative<Closed>(next(events)));  // the stream's end or the failed read's text
  ASSERT_TRUE(writer_ended.wait_for_at_least(1));
  EXPECT_FALSE(channel.broadcast("after", json::Object{}));
}

TEST_F(RealtimeTest, AHostThatIsNoDnsNameIsRefusedBeforeTls) {
  auto opts = options();
  opts.connector = std::make_shared<LoopbackConnector>(port_of(service->endpoint()));
  auto connected = realtime::RealtimeChannel::connect("https://ho st:1", service->api_key(), kUser, token, "pc", opts);
  ASSERT_FALSE(connected);
  EXPECT_EQ(connected.error(), "invalid dns name");
}

TEST_F(RealtimeTest, ACertificateForAnotherNameIsRefused) {
  auto opts = options();
  opts.connector = std::make_shared<LoopbackConnector>(port_of(service->endpoint()));
  auto connected = realtime::RealtimeChannel::connect("https://relay.vandu.test", service->api_key(), kUser, token, "pc", opts);
  ASSERT_FALSE(connected);
  EXPECT_NE(connected.error().find("certificate verify failed"), std::string::npos) << connected.error();
  EXPECT_TRUE(service->realtime_frames().empty());
}

TEST_F(RealtimeTest, AnUntrustedAuthorityIsRefused) {
  auto opts = options();
  opts.ca_file.reset();  // the system's roots do not hold the test authority
  auto connected = realtime::RealtimeChannel::connect(service->endpoint(), service->api_key(), kUser, token, "pc", opts);
  ASSERT_FALSE(connected);
  EXPECT_NE(connected.error().find("certificate verify failed"), std::string::npos) << connected.error();
}

TEST_F(RealtimeTest, AConnectorThatNeverFinishesTimesOutOnTheClock) {
  concurrency::ManualClock clock;
  auto opts = options();
  opts.clock = &clock;
  opts.connector = std::make_shared<SilentConnector>();
  std::optional<std::string> error;
  std::jthread connecting([&] {
    auto connected = realtime::RealtimeChannel::connect(service->endpoint(), service->api_key(), kUser, token, "pc", opts);
    if (!connected) error = connected.error();
  });
  ASSERT_TRUE(clock.wait_blocked(1));
  clock.advance(14s);
  ASSERT_TRUE(clock.wait_blocked(1));
  clock.advance(1s);
  connecting.join();
  EXPECT_EQ(error, "Realtime connection timed out");
}

// A server that takes the TCP connection and never answers holds the TLS handshake: its own
// bound ends it.
TEST_F(RealtimeTest, AServerThatNeverAnswersTheTlsHandshakeTimesOutOnTheClock) {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor silent(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  const std::uint16_t port = silent.local_endpoint().port();
  concurrency::ManualClock clock;
  auto opts = options();
  opts.clock = &clock;
  std::optional<std::string> error;
  std::jthread connecting([&] {
    auto connected = realtime::RealtimeChannel::connect("https://127.0.0.1:" + std::to_string(port), service->api_key(),
                                                        kUser, token, "pc", opts);
    if (!connected) error = connected.error();
  });
  boost::asio::ip::tcp::socket held = silent.accept();
  std::array<char, 16> hello{};
  ASSERT_GT(held.read_some(boost::asio::buffer(hello)), 0u);  // the client's hello: the TLS step has begun
  ASSERT_TRUE(clock.wait_blocked(1));
  clock.advance(15s);
  connecting.join();
  EXPECT_EQ(error, "Realtime TLS handshake timed out");
}

TEST_F(RealtimeTest, TwoChannelsOfOneTopicSeeEachOthersPresenceAndBroadcastsNeverTheirOwn) {
  auto [pc, pc_events] = open_joined("pc-device");
  ASSERT_TRUE(pc.track_presence(json::Object{{"name", "PC"}}));
  ASSERT_TRUE(service->wait_for_realtime([](const auto& frames) { return frames.size() >= 2; }));
  {
    auto [phone, phone_events] = open("phone-a");
    EXPECT_EQ(next(phone_events), RealtimeEvent(Joined{}));
    const RealtimeEvent state = next(phone_events);
    ASSERT_TRUE(std::holds_alternative<PresenceState>(state));
    const auto& entries = std::get<PresenceState>(state).entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key, "pc-device");
    EXPECT_EQ(*entries[0].meta.find("name"), json::Value("PC"));

    ASSERT_TRUE(phone.track_presence(json::Object{{"name", "Phone"}}));
    const RealtimeEvent joined = next(pc_events);
    ASSERT_TRUE(std::holds_alternative<PresenceJoin>(joined));
    ASSERT_EQ(std::get<PresenceJoin>(joined).entries.size(), 1u);
    EXPECT_EQ(std::get<PresenceJoin>(joined).entries[0].key, "phone-a");

    ASSERT_TRUE(pc.broadcast("sync", json::Object{{"from", "pc"}}));
    ASSERT_TRUE(phone.broadcast("pair_resp", json::Object{{"from", "phone"}}));
    EXPECT_EQ(next(phone_events), RealtimeEvent(Broadcast{"sync", json_of(R"({"from":"pc"})")}));
    EXPECT_EQ(next(pc_events), RealtimeEvent(Broadcast{"pair_resp", json_of(R"({"from":"phone"})")}));
  }
  // The phone's handle and receiver are gone: its writer closes the connection and it leaves.
  EXPECT_EQ(next(pc_events), RealtimeEvent(PresenceLeave{{"phone-a"}}));
  EXPECT_EQ(next(pc_events), RealtimeEvent(PresenceJoin{}));
  EXPECT_EQ(pc_events.queued(), 0u);  // nothing of its own
}

TEST_F(RealtimeTest, SettingTheAccountEmptiesTheRelaysChannelSlot) {
  Counter writer_ended;
  auto opts = options();
  opts.on_writer_ended = [&] { writer_ended.add(); };
  Relay relay;
  {
    auto [channel, events] = open_joined("pc-device", opts);
    relay.store_channel(channel);
    ASSERT_TRUE(relay.channel().has_value());
    EXPECT_EQ(relay.channel()->topic(), kTopic);
  }
  relay.set_account(nullptr);
  EXPECT_FALSE(relay.channel().has_value());
  ASSERT_TRUE(writer_ended.wait_for_at_least(1));  // the last handle went with the slot
  EXPECT_TRUE(relay.changes().pending());
}

}  // namespace
}  // namespace nuvex::engine::relay::test
