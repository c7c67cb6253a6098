#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "nuvex-base/json/value.hpp"
#include "nuvex-native-host/host/host_error.hpp"
#include "nuvex-native-host/host/http_agent.hpp"

namespace nuvex::native_host::host {

// The result of one request to the application's endpoint.
namespace send_outcome {
struct Answered {
  json::Value answer;
};
struct Unreachable {
  std::string reason;  // nothing answered on the endpoint, or there is no record
};
struct Unauthorized {};
struct Failed {
  HostError error;
};
}  // namespace send_outcome

using SendOutcome = std::variant<send_outcome::Answered, send_outcome::Unreachable, send_outcome::Unauthorized,
                                 send_outcome::Failed>;

// The reason for a port whose listener, or a connection made to it, is another user's.
inline constexpr std::string_view kForeignListenerReason = "the port in ipc.json is not the app's";

// A failed request: a refused peer (kForeignListenerReason), a refused, reset, aborted, not-connected or unavailable-address socket, a
// time-out before connecting ("connect timed out") and a connection failure without a system
// error ("connection failed") are Unreachable; a later time-out is "timeout" ("global"); anything
// else "app_error" with the client's description.
SendOutcome classify_send_error(const HttpFailure& failure);

// The outcome of an answer: 2xx must be JSON ("bad_reply" otherwise); 401 and 403 are
// Unauthorized; another status passes a JSON object with "ok", else "app_error" with the status
// and the first 300 characters of the body.
SendOutcome classify_answer(const HttpAnswer& answer);

}  // namespace nuvex::native_host::host
