/*
 * Sorts what came back from the HTTP client into four outcomes that a caller can act on. A
 * transfer that failed goes through `classify_send_error`, one that got a status through
 * `classify_answer`. Both decide from their argument alone and keep no state.
 */
#include "nuvex-native-host/host/send_outcome.hpp"

#include <curl/curl.h>

#include <cerrno>
#include <cstring>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/text/utf8.hpp"

namespace nuvex::native_host::host {
namespace {

using protocol::ErrorCode;
constexpr std::size_t kAnswerStartCharacters = 300;

bool unreachable_errno(int e) {
  return e == ECONNREFUSED || e == ECONNRESET || e == ECONNABORTED || e == ENOTCONN || e == EADDRNOTAVAIL;
}

// The first `count` characters of the bytes as UTF-8, each ill-formed sequence one U+FFFD.
std::string first_characters(std::string_view bytes, std::size_t count) {
  std::string out;
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < bytes.size(); ++n) {
    // The count is in characters, not bytes: three two-byte letters use up three of the count and
    // six bytes of input.
    auto d = text::decode_at(bytes, pos);
    text::append_utf8(out, d.code);
    pos += d.length;
  }
  return out;
}

}  // namespace

// The order decides: a refused peer comes first because its transfer also carries a general
// libcurl code, and a time-out without a connection must be caught before the general time-out.
SendOutcome classify_send_error(const HttpFailure& failure) {
  using namespace send_outcome;
  if (failure.peer_refused) return Unreachable{std::string(kForeignListenerReason)};
  if (unreachable_errno(failure.os_errno)) return Unreachable{std::strerror(failure.os_errno)};
  if (failure.timed_out && !failure.connected) return Unreachable{"connect timed out"};
  if (failure.curl_code == CURLE_COULDNT_CONNECT && failure.os_errno == 0) return Unreachable{"connection failed"};
  if (failure.timed_out) return Failed{{ErrorCode::timeout, protocol::timeout_message("global")}};
  return Failed{{ErrorCode::app_error, failure.description}};
}

SendOutcome classify_answer(const HttpAnswer& answer) {
  using namespace send_outcome;
  if (answer.status >= 200 && answer.status <= 299) {
    auto value = json::parse(answer.body);
    if (!value) return Failed{{ErrorCode::bad_reply, protocol::bad_reply_message(value.error().message())}};
    return Answered{std::move(*value)};
  }
  if (answer.status == 401 || answer.status == 403) return Unauthorized{};
  // A 500 with `{"ok": false}` passes through as the application's own answer, while a 404 with an
  // HTML page falls to the error below.
  if (auto value = json::parse(answer.body); value && value->is_object() && value->find("ok") != nullptr) {
    return Answered{std::move(*value)};
  }
  return Failed{{ErrorCode::app_error,
                 protocol::app_error_message(static_cast<unsigned>(answer.status),
                                             first_characters(answer.body, kAnswerStartCharacters))}};
}

}  // namespace nuvex::native_host::host
