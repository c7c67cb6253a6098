/*
 * Joins a set of threads even from one of them, which is detached because joining itself would
 * deadlock.
 */
#include "nuvex-base/concurrency/join_threads.hpp"

namespace nuvex::concurrency {

void join_all_but_this(std::vector<std::thread>& threads) {
  for (std::thread& thread : threads) {
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
    } else if (thread.joinable()) {
      thread.join();
    }
  }
}

}  // namespace nuvex::concurrency
