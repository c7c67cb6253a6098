#include "app/shell/notify_burst.hpp"

namespace nuvex::app::shell {

bool NotifyBurst::allow(concurrency::Clock::time_point now) {
  if (window_start_ && (now < *window_start_ || now - *window_start_ < kWindow)) {
    if (count_ >= kLimit) return false;
    ++count_;
    return true;
  }
  window_start_ = now;
  count_ = 1;
  return true;
}

}  // namespace nuvex::app::shell
