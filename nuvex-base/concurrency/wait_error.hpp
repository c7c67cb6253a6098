#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

namespace nuvex::concurrency {

// Why a wait or a hand-over of the kit did not deliver.
enum class WaitError : std::uint8_t {
  stopped,    // the stop token was triggered
  closed,     // the other side is gone (or the semaphore was closed)
  timed_out,  // the deadline came first
  empty,      // nothing there now (non-blocking calls)
  full,       // no room now (non-blocking sends)
  lagged,     // a broadcast receiver fell behind and lost events
};

std::string_view wait_error_text(WaitError error);

// A send that did not go through gives its value back.
template <typename T>
struct SendError {
  T value;
  WaitError error;
};

}  // namespace nuvex::concurrency
