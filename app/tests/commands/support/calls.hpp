#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/commands/dispatcher.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/oneshot.hpp"
#include "nuvex-base/json/parse.hpp"

namespace nuvex::app::commands::testing {

// A call in flight: whether the name was known, and the reply once it has come.
struct PendingCall {
  bool known = false;
  concurrency::OneshotReceiver<Reply> reply;

  // The reply, waiting at most `limit`; none when it did not come.
  std::optional<Reply> wait(std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto& clock = concurrency::steady_clock();
    auto got = reply.recv_until(clock, clock.now() + limit);
    if (!got) return std::nullopt;
    return std::move(*got);
  }
};

inline PendingCall start_call(const std::shared_ptr<AppHandle>& app, std::string name, std::string_view args_json = "{}",
                              std::string window = "main") {
  auto [sender, receiver] = concurrency::make_oneshot<Reply>();
  auto shared = std::make_shared<concurrency::OneshotSender<Reply>>(std::move(sender));
  auto args = json::parse(args_json);
  Invocation invocation{std::move(name), args ? *args : json::Value(), std::move(window), app,
                        ReplyChannel([shared](Reply r) { (void)shared->send(std::move(r)); })};
  bool known = dispatch_command(std::move(invocation));
  return PendingCall{known, std::move(receiver)};
}

// The reply of a known command (an ErrorReply "unknown" for an unknown name, "no reply" when none came).
inline Reply call(const std::shared_ptr<AppHandle>& app, std::string name, std::string_view args_json = "{}") {
  PendingCall pending = start_call(app, std::move(name), args_json);
  if (!pending.known) return ErrorReply{"unknown"};
  auto reply = pending.wait();
  return reply ? std::move(*reply) : Reply(ErrorReply{"no reply"});
}

// The arguments {"id": ID} (an item's, a capture's or a batch's id: plain text, nothing to escape).
inline std::string id_args(const std::string& id) { return "{\"id\":\"" + id + "\"}"; }

inline std::string error_of(const Reply& reply) {
  const auto* e = std::get_if<ErrorReply>(&reply);
  return e ? e->text : std::string("(not an error)");
}

inline std::string json_of(const Reply& reply) {
  const auto* j = std::get_if<JsonReply>(&reply);
  return j ? j->text : "(not JSON: " + error_of(reply) + ")";
}

}  // namespace nuvex::app::commands::testing
