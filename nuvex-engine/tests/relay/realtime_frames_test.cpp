#include <gtest/gtest.h>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-engine/relay/realtime/envelope.hpp"
#include "nuvex-engine/relay/realtime/realtime_endpoint.hpp"

namespace nuvex::engine::relay::realtime {
namespace {

constexpr std::string_view kTopic = "realtime:relay:user-1";

json::Value json_of(std::string_view text) { return *json::parse(text); }

struct FrameCase {
  const char* name;
  const char* frame;
  std::vector<RealtimeEvent> events;
  bool ends;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class ReaderTable : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ReaderTable, TurnsFramesIntoEvents) {
  const FrameOutcome got = read_frame(kTopic, GetParam().frame);
  EXPECT_EQ(got.events, GetParam().events);
  EXPECT_EQ(got.ends, GetParam().ends);
}

using namespace events;

// Frames of the channel's topic unless the name says otherwise.
INSTANTIATE_TEST_SUITE_P(
    Realtime, ReaderTable,
    ::testing::Values(
        FrameCase{"join_ok", R"({"topic":"realtime:relay:user-1","event":"phx_reply","ref":"1","payload":{"status":"ok","response":{}}})", {Joined{}}, false},
        FrameCase{"join_refused",
                  R"({"topic":"realtime:relay:user-1","event":"phx_reply","ref":"1","payload":{"status":"error","response":{"reason":"Invalid token"}}})",
                  {Closed{R"(Realtime join refused: {"reason":"Invalid token"})"}}, true},
        FrameCase{"join_reply_without_status_or_response",
                  R"({"topic":"realtime:relay:user-1","event":"phx_reply","ref":"1","payload":{}})",
                  {Closed{"Realtime join refused: null"}}, true},
        FrameCase{"reply_to_another_ref", R"({"topic":"realtime:relay:user-1","event":"phx_reply","ref":"2","payload":{"status":"error"}})", {}, false},
        FrameCase{"reply_with_numeric_ref", R"({"topic":"realtime:relay:user-1","event":"phx_reply","ref":1,"payload":{"status":"ok"}})", {}, false},
        FrameCase{"phx_error", R"({"topic":"realtime:relay:user-1","event":"phx_error","payload":{}})", {Closed{"Realtime channel error"}}, true},
        FrameCase{"phx_close", R"({"topic":"realtime:relay:user-1","event":"phx_close","payload":{}})", {Closed{"Realtime channel closed"}}, true},
        FrameCase{"system_ok", R"({"topic":"realtime:relay:user-1","event":"system","payload":{"status":"ok","message":"Subscribed"}})", {}, false},
        FrameCase{"system_error", R"({"topic":"realtime:relay:user-1","event":"system","payload":{"status":"error","message":"Boom"}})", {Closed{R"(Realtime: "Boom")"}}, true},
        FrameCase{"system_error_without_message", R"({"topic":"realtime:relay:user-1","event":"system","payload":{"status":"error"}})", {Closed{"Realtime: null"}}, true},
        FrameCase{"broadcast", R"({"topic":"realtime:relay:user-1","event":"broadcast","payload":{"type":"broadcast","event":"sync","payload":{"a":1}}})",
                  {Broadcast{"sync", json_of(R"({"a":1})")}}, false},
        FrameCase{"broadcast_numeric_event", R"({"topic":"realtime:relay:user-1","event":"broadcast","payload":{"event":7,"payload":[1]}})",
                  {Broadcast{"", json_of("[1]")}}, false},
        FrameCase{"broadcast_without_inner_payload", R"({"topic":"realtime:relay:user-1","event":"broadcast","payload":{"event":"sync"}})",
                  {Broadcast{"sync", json::Value()}}, false},
        FrameCase{"presence_state", R"({"topic":"realtime:relay:user-1","event":"presence_state","payload":{"b":{"metas":[{"n":2}]},"a":{"metas":[{"n":1}]}}})",
                  {PresenceState{{{"a", json_of(R"({"n":1})")}, {"b", json_of(R"({"n":2})")}}}}, false},
        FrameCase{"presence_diff_leaves_before_joins",
                  R"({"topic":"realtime:relay:user-1","event":"presence_diff","payload":{"joins":{"c":{"metas":[{}]}},"leaves":{"z":{"metas":[]},"b":{}}}})",
                  {PresenceLeave{{"b", "z"}}, PresenceJoin{{{"c", json::Object{}}}}}, false},
        FrameCase{"presence_diff_without_leaves", R"({"topic":"realtime:relay:user-1","event":"presence_diff","payload":{"joins":{"c":{"metas":[1]}}}})",
                  {PresenceJoin{{{"c", json::Value(1)}}}}, false},
        FrameCase{"presence_diff_empty_leaves", R"({"topic":"realtime:relay:user-1","event":"presence_diff","payload":{"joins":{},"leaves":{}}})",
                  {PresenceJoin{}}, false},
        FrameCase{"presence_diff_without_either", R"({"topic":"realtime:relay:user-1","event":"presence_diff","payload":{}})", {PresenceJoin{}}, false},
        FrameCase{"another_topic", R"({"topic":"realtime:relay:user-2","event":"phx_error","payload":{}})", {}, false},
        FrameCase{"heartbeat_reply", R"({"topic":"phoenix","event":"phx_reply","ref":"1","payload":{"status":"ok"}})", {}, false},
        FrameCase{"numeric_topic", R"({"topic":5,"event":"phx_error"})", {}, false},
        FrameCase{"numeric_event", R"({"topic":"realtime:relay:user-1","event":5})", {}, false},
        FrameCase{"unknown_event", R"({"topic":"realtime:relay:user-1","event":"postgres_changes","payload":{}})", {}, false},
        FrameCase{"not_an_object", R"(["realtime:relay:user-1","phx_error"])", {}, false},
        FrameCase{"not_json", "phx_error", {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Realtime, PresenceTakesTheFirstOfNonEmptyMetasInKeyOrder) {
  const auto entries = presence_metas_from_value(json_of(
      R"({"m":{"metas":[{"i":1},{"i":2},{"i":3}]},"e":{"metas":[]},"n":{"metas":{"i":1}},"x":{},"y":3,"a":{"metas":["first"]}})"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (PresenceEntry{"a", json::Value("first")}));
  EXPECT_EQ(entries[1], (PresenceEntry{"m", json_of(R"({"i":1})")}));
  EXPECT_TRUE(presence_metas_from_value(json_of("[1]")).empty());
}

TEST(Realtime, EnvelopesKeepTheirKeysInByteOrder) {
  EXPECT_EQ(encode_envelope(kTopic, "broadcast", json::Object{{"z", 1}, {"a", 2}}, 2),
            R"({"event":"broadcast","join_ref":"1","payload":{"a":2,"z":1},"ref":"2","topic":"realtime:relay:user-1"})");
  EXPECT_EQ(encode_heartbeat(3), R"({"event":"heartbeat","payload":{},"ref":"3","topic":"phoenix"})");
  EXPECT_EQ(encode_join(kTopic, "at-1", "pc-device"),
            R"({"event":"phx_join","join_ref":"1","payload":{"access_token":"at-1","config":{"broadcast":{"ack":false,"self":false},)"
            R"("presence":{"key":"pc-device"},"private":true}},"ref":"1","topic":"realtime:relay:user-1"})");
}

struct EndpointCase {
  const char* name;
  const char* base;
  const char* host;
  const char* tcp_name;
  std::uint16_t port;
};

void PrintTo(const EndpointCase& c, std::ostream* os) { *os << c.name; }

class Endpoint : public ::testing::TestWithParam<EndpointCase> {};

TEST_P(Endpoint, KeepsTheHostTextAndSplitsAPort) {
  const RealtimeEndpoint got = realtime_endpoint(GetParam().base, "k&y");
  EXPECT_EQ(got.host, GetParam().host);
  EXPECT_EQ(got.name, GetParam().tcp_name);
  EXPECT_EQ(got.port, GetParam().port);
  EXPECT_EQ(got.url, std::string("wss://") + GetParam().host + "/realtime/v1/websocket?apikey=k&y&vsn=1.0.0");
  EXPECT_EQ(got.target, "/realtime/v1/websocket?apikey=k&y&vsn=1.0.0");
}

INSTANTIATE_TEST_SUITE_P(
    Realtime, Endpoint,
    ::testing::Values(EndpointCase{"prefix_and_slash", "https://abc.example.co/", "abc.example.co", "abc.example.co", 443},
                      EndpointCase{"no_prefix", "abc.example.co", "abc.example.co", "abc.example.co", 443},
                      EndpointCase{"repeated_prefix_and_slashes", "https://https://abc.example.co///", "abc.example.co", "abc.example.co", 443},
                      EndpointCase{"other_scheme_kept", "http://abc.example.co", "http://abc.example.co", "http://abc.example.co", 443},
                      EndpointCase{"port", "https://127.0.0.1:54321", "127.0.0.1:54321", "127.0.0.1", 54321},
                      EndpointCase{"port_out_of_range", "https://host:70000", "host:70000", "host:70000", 443},
                      EndpointCase{"path_kept", "https://abc.example.co/base", "abc.example.co/base", "abc.example.co/base", 443}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Realtime, ServerNamesAreDnsNamesOrAddresses) {
  for (const char* good : {"abc.example.co", "127.0.0.1", "::1", "a_b.example", "localhost", "x.example."}) {
    EXPECT_TRUE(valid_server_name(good)) << good;
  }
  for (const char* bad : {"", "ho st", "-a.example", "a..b", "http://abc", "abc.example.co/base", "h:1"}) {
    EXPECT_FALSE(valid_server_name(bad)) << bad;
  }
}

}  // namespace
}  // namespace nuvex::engine::relay::realtime
