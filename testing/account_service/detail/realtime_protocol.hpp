#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "nuvex-base/json/value.hpp"
#include "testing/account_service/detail/realtime_session.hpp"

// The stand-in's side of the Phoenix channel messages (the data lock is held for each call).
namespace nuvex::testing::account_service::detail {

// The join_ref of the stand-in's replies.
std::string_view realtime_join_ref();

// Answers one message a client sent on `self`.
void handle_realtime_message(ServiceData& data, RealtimeSession& self, const json::Value& message);

// `self` has gone: its presence leaves the topic's other members.
void realtime_member_left(ServiceData& data, RealtimeSession& self);

// The message a fault sends, when it is one message on the session's topic.
std::optional<std::string> fault_message(const RealtimeSession& self, RealtimeFault fault);

}  // namespace nuvex::testing::account_service::detail
