/*
 * Supplies the non-template steps of a task thread: naming it, and turning a caught exception into
 * a log line and a message.
 */
#include "nuvex-base/concurrency/spawn.hpp"

#include <pthread.h>

#include "nuvex-base/log/logger.hpp"

namespace nuvex::concurrency::detail {

void name_current_thread(std::string_view name) {
  // Linux rejects a name over 15 bytes plus the terminator instead of cutting it, so it is
  // shortened first.
  std::string shortened(name.substr(0, 15));
  pthread_setname_np(pthread_self(), shortened.c_str());
}

std::string report_task_exception(std::string_view target, std::string_view name, std::exception_ptr error) noexcept {
  try {
    std::string what = "unknown exception";
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    std::string message = "thread " + std::string(name) + " failed: " + what;
    try {
      log::error(target, "thread failed", {{"thread", name}, {"error", what}});
    } catch (...) {
      // The log could not take the line; the failure still reaches the result.
    }
    return message;
  } catch (...) {
    // Building the text can itself throw, which would end the process in a noexcept function.
    return "thread failed";
  }
}

}  // namespace nuvex::concurrency::detail
