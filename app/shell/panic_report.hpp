#pragma once

#include <exception>
#include <string>
#include <string_view>

// The "panic:" lines of the log: what escaped a thread, a pool task or the whole program.
namespace nuvex::app::shell {

// The text of an exception: its what() for a std::exception, else "unknown exception".
std::string describe_exception(std::exception_ptr error) noexcept;

// Logs at error, target VANDU, "panic: " and the cause, a line break and a backtrace of the
// calling thread captured now. Never throws.
void report_panic(std::string_view cause) noexcept;

}  // namespace nuvex::app::shell
