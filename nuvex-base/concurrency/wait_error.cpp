/*
 * Maps each wait error to a fixed text with static lifetime.
 */
#include "nuvex-base/concurrency/wait_error.hpp"

namespace nuvex::concurrency {

std::string_view wait_error_text(WaitError error) {
  switch (error) {
    case WaitError::stopped: return "stopped";
    case WaitError::closed: return "closed";
    case WaitError::timed_out: return "timed out";
    case WaitError::empty: return "empty";
    case WaitError::full: return "full";
    case WaitError::lagged: return "lagged";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return "unknown wait error";
}

}  // namespace nuvex::concurrency
