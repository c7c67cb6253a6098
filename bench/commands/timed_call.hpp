#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/commands/dispatcher.hpp"
#include "nuvex-base/concurrency/oneshot.hpp"

namespace bench {

// One call with no arguments: its JSON reply's text and the milliseconds from dispatch to reply;
// none when it answered anything but JSON.
struct TimedReply {
  std::string text;
  double ms = 0;
};

inline std::optional<TimedReply> timed_call(const std::shared_ptr<nuvex::app::commands::AppHandle>& app,
                                            const std::string& name) {
  namespace cmd = nuvex::app::commands;
  auto [sender, receiver] = nuvex::concurrency::make_oneshot<cmd::Reply>();
  auto shared = std::make_shared<nuvex::concurrency::OneshotSender<cmd::Reply>>(std::move(sender));
  auto start = std::chrono::steady_clock::now();
  cmd::dispatch_command(cmd::Invocation{name, nuvex::json::Value(nuvex::json::Object{}), "main", app,
                                        cmd::ReplyChannel([shared](cmd::Reply reply) { (void)shared->send(std::move(reply)); })});
  auto reply = receiver.recv();
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!reply || !std::holds_alternative<cmd::JsonReply>(*reply)) return std::nullopt;
  return TimedReply{std::move(std::get<cmd::JsonReply>(*reply).text), ms};
}

}  // namespace bench
