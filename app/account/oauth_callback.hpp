#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>

#include "nuvex-base/concurrency/clock.hpp"

namespace nuvex::url {
class Url;
}

// The loopback end of the browser sign-in: a listener on 127.0.0.1 that takes the browser's
// redirect, answers it with a fixed page and hands back the code.
namespace nuvex::app::account {

inline constexpr std::uint16_t kCallbackPort = 47830;
inline constexpr std::string_view kCallbackPath = "/auth/callback";
// The most of a request the listener reads: up to the end of the request line or this many bytes.
inline constexpr std::size_t kCallbackReadLimit = 8192;

inline constexpr std::string_view kSignedInPage = "You're signed in to Vandu. You can close this tab and return to the app.";
inline constexpr std::string_view kNotCompletedPage = "Sign-in was not completed. Return to Vandu and try again.";

// The 200 reply around one of the two page texts, as the browser gets it.
std::string callback_page_reply(std::string_view page_text);

// The decoded value of the first query pair named `name` (form-urlencoded rules); none without a
// query or such a pair.
std::optional<std::string> query_param(const url::Url& url, std::string_view name);

// A listening socket on 127.0.0.1, closed when dropped. It allows the address while old
// connections linger (SO_REUSEADDR) but is never shared: a second bind of a listened port fails,
// and so does a bind of a port that another connection of this computer holds as its own end
// (std::errc::address_in_use).
class CallbackListener {
 public:
  static std::expected<CallbackListener, std::error_code> bind(std::uint16_t port);
  CallbackListener(CallbackListener&& other) noexcept;
  CallbackListener& operator=(CallbackListener&& other) noexcept;
  CallbackListener(const CallbackListener&) = delete;
  CallbackListener& operator=(const CallbackListener&) = delete;
  ~CallbackListener();

  int fd() const { return fd_; }

 private:
  explicit CallbackListener(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// When serving stops waiting: `deadline` on `clock`, or `stop`.
struct CallbackWait {
  const concurrency::Clock* clock = &concurrency::steady_clock();
  concurrency::Clock::time_point deadline;
  std::stop_token stop;
};

// How serving ended without a code.
struct CallbackFailure {
  enum class Kind : std::uint8_t { failed, timed_out, stopped };
  Kind kind = Kind::failed;
  std::string text;  // for `failed`: the callback's error text, the parser's or the system's
};

// Serves one connection after another until the callback with `state` arrives: other paths get
// 404, a callback without `state` or with another gets 400, and the listener goes on waiting. The
// callback gets the page and ends serving with its code (a code wins over error parameters), or
// with its `error_description`, else `error`, else "Sign-in was not completed".
std::expected<std::string, CallbackFailure> serve_oauth_callback(const CallbackListener& listener,
                                                                 std::string_view state, const CallbackWait& wait);

}  // namespace nuvex::app::account
