#include "app/shell/panic_report.hpp"

#include <boost/stacktrace.hpp>

#include "app/shell/log_target.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::shell {

std::string describe_exception(std::exception_ptr error) noexcept {
  try {
    if (!error) return "no exception";
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    try {
      return e.what();
    } catch (...) {
    }
  } catch (...) {
  }
  return "unknown exception";
}

void report_panic(std::string_view cause) noexcept {
  try {
    std::string message = "panic: " + std::string(cause) + "\n" + boost::stacktrace::to_string(boost::stacktrace::stacktrace());
    log::error(kLogTarget, message);
  } catch (...) {
    // Nothing is left to report with.
  }
}

}  // namespace nuvex::app::shell
