#include "nuvex-native-host/protocol/error_code.hpp"

#include <fmt/core.h>

namespace nuvex::native_host::protocol {

std::string_view code_text(ErrorCode code) {
  switch (code) {
    case ErrorCode::bad_json: return "bad_json";
    case ErrorCode::bad_request: return "bad_request";
    case ErrorCode::too_large: return "too_large";
    case ErrorCode::reply_too_large: return "reply_too_large";
    case ErrorCode::app_not_running: return "app_not_running";
    case ErrorCode::app_unreachable: return "app_unreachable";
    case ErrorCode::unauthorized: return "unauthorized";
    case ErrorCode::app_error: return "app_error";
    case ErrorCode::bad_reply: return "bad_reply";
    case ErrorCode::timeout: return "timeout";
  }
  return "app_error";
}

std::string invalid_json_message(std::string_view fault) { return fmt::format("invalid JSON: {}", fault); }
std::string message_too_large_message(std::uint64_t length) {
  return fmt::format("message of {} bytes exceeds 64 MiB", length);
}
std::string reply_too_large_message(std::uint64_t length) {
  return fmt::format("reply of {} bytes exceeds 1 MiB", length);
}
std::string app_not_running_message(std::string_view reason) {
  return fmt::format("VANDU is not running ({})", reason);
}
std::string start_failed_message(std::string_view program, std::string_view cause) {
  return fmt::format("could not start VANDU ({}): {}", program, cause);
}
std::string start_timed_out_message(unsigned seconds) {
  return fmt::format("VANDU did not start within {} s", seconds);
}
std::string app_error_message(unsigned status, std::string_view answer_start) {
  return fmt::format("app answered HTTP {}: {}", status, answer_start);
}
std::string bad_reply_message(std::string_view fault) { return fmt::format("app reply is not JSON: {}", fault); }
std::string timeout_message(std::string_view phase) {
  return fmt::format("the app did not answer in time ({})", phase);
}

}  // namespace nuvex::native_host::protocol
