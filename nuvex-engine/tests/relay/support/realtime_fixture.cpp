/*
 * Starts an account service for each test, issues a session for one user and opens realtime
 * channels to it. `SetUp` has to succeed first, since the other members use the service and token
 * it stores. `open_joined` connects and then takes the two opening events, so the test starts with
 * whatever follows them.
 */
#include "support/realtime_fixture.hpp"

#include "nuvex-base/concurrency/clock.hpp"

namespace nuvex::engine::relay::test {

void RealtimeTest::SetUp() {
  auto started = testing::account_service::AccountServiceStandIn::start();
  // A fatal failure here makes GoogleTest skip the test body, which would otherwise use a null
  // service.
  ASSERT_TRUE(started) << started.error();
  service = std::move(*started);
  service->add_user({kUser, "someone@example.test", "secret", json::Object{}});
  const json::Value session = service->issue_session(kUser);
  token = *session.find("access_token")->as_string();
}

realtime::ChannelOptions RealtimeTest::options() const {
  realtime::ChannelOptions opts;
  opts.ca_file = service->ca_file();
  return opts;
}

std::pair<realtime::RealtimeChannel, realtime::EventReceiver> RealtimeTest::open(const std::string& presence_key,
                                                                                realtime::ChannelOptions opts) {
  auto connected = realtime::RealtimeChannel::connect(service->endpoint(), service->api_key(), kUser, token, presence_key,
                                                      std::move(opts));
  // Thrown because `ASSERT_` macros need a function returning void; GoogleTest reports the
  // exception as a failure.
  if (!connected) throw std::runtime_error("connect: " + connected.error());
  return std::move(*connected);
}

std::pair<realtime::RealtimeChannel, realtime::EventReceiver> RealtimeTest::open_joined(const std::string& presence_key,
                                                                                       realtime::ChannelOptions opts) {
  auto opened = open(presence_key, std::move(opts));
  // The order matters: `Joined` is expected before the presence state. A wrong event fails the
  // test, but the channel is still returned.
  EXPECT_EQ(next(opened.second), realtime::RealtimeEvent(realtime::events::Joined{}));
  EXPECT_TRUE(std::holds_alternative<realtime::events::PresenceState>(next(opened.second)));
  return opened;
}

realtime::RealtimeEvent RealtimeTest::next(realtime::EventReceiver& events) {
  auto got = events.recv_for(concurrency::steady_clock(), std::chrono::seconds(10));
  // A missing event turns into a value the caller can compare, so the test fails instead of
  // hanging.
  if (!got) return realtime::events::Closed{};
  return std::move(*got);
}

std::vector<std::string> RealtimeTest::frames_of(std::size_t connection) const {
  std::vector<std::string> out;
  for (auto& frame : service->realtime_frames()) {
    if (frame.connection == connection) out.push_back(std::move(frame.text));
  }
  return out;
}

}  // namespace nuvex::engine::relay::test
