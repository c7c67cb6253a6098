#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-base/json/value.hpp"
#include "nuvex-native-host/host/app_client.hpp"
#include "nuvex-native-host/protocol/reply_writer.hpp"

// Host mode: requests from the browser on standard input, replies as frames on standard output.
namespace nuvex::native_host::host {

// The reply to one request payload; never fails. "hostPing" is answered here; every other type
// goes to the application (20 s, 90 s for "probeVideo"; "noLaunch": true keeps it from being
// started).
json::Value handle_message(AppClient& client, std::string_view payload);

// How long the application may take for a request of `type`: 90 s for exactly "probeVideo",
// else 20 s.
std::chrono::milliseconds request_time_out(std::string_view type);

// Writes one reply as a frame; one of 1 MiB or more becomes "reply_too_large" with its id. A
// failed write is logged and the reply lost.
void send_reply(protocol::ReplyWriter& writer, const json::Value& reply);

// One request thread: handle_message, then send_reply.
void run_message_worker(const std::string& payload, AppClient& client, protocol::ReplyWriter& writer);

// Host mode to its end: logs the start, checks the caller (refused: 1, nothing read or written),
// then reads frames, each answered on a thread of its own, until the input ends (0), fails (0),
// is cut inside a frame (0) or announces a frame over 64 MiB (one "too_large" reply, 1); the
// running requests are answered before it returns.
int run_host(const std::optional<std::string>& caller);

}  // namespace nuvex::native_host::host
