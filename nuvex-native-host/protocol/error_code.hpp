#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The host's error codes, the only list of them, with the texts of their messages. The code's
// text goes in an error reply's "code", the message in its "message".
namespace nuvex::native_host::protocol {

enum class ErrorCode {
  bad_json,
  bad_request,
  too_large,
  reply_too_large,
  app_not_running,
  app_unreachable,
  unauthorized,
  app_error,
  bad_reply,
  timeout,
};

// "bad_json", "bad_request", ...
std::string_view code_text(ErrorCode code);

// bad_request
inline constexpr std::string_view kNotAnObjectMessage = "message must be a JSON object";
inline constexpr std::string_view kMissingIdMessage = "missing \"id\" (string or number)";
inline constexpr std::string_view kMissingTypeMessage = "missing \"type\"";

// bad_json: the JSON reader's description of the fault.
std::string invalid_json_message(std::string_view fault);
// too_large: the announced length.
std::string message_too_large_message(std::uint64_t length);
// reply_too_large: the encoded reply's length.
std::string reply_too_large_message(std::uint64_t length);
// app_not_running: why the application could not be reached ("ipc.json not found").
std::string app_not_running_message(std::string_view reason);
// app_unreachable: starting the program failed, or it did not come up within `seconds`.
std::string start_failed_message(std::string_view program, std::string_view cause);
std::string start_timed_out_message(unsigned seconds);
// unauthorized
inline constexpr std::string_view kUnauthorizedMessage = "the app rejected the IPC token";
// app_error: the status and the start of the answer's text.
std::string app_error_message(unsigned status, std::string_view answer_start);
// bad_reply: the JSON reader's description of the fault.
std::string bad_reply_message(std::string_view fault);
// timeout: the HTTP client's name for the phase that ran out of time.
std::string timeout_message(std::string_view phase);

}  // namespace nuvex::native_host::protocol
