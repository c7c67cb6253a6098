#pragma once

// The last words of a dying process: a terminate handler (an exception nobody caught) and
// handlers for SIGSEGV, SIGBUS, SIGFPE and SIGABRT write "panic: ", the cause and a backtrace to
// standard error and to `log_fd` (when not -1), then let the process die as it would have.
namespace nuvex::app::shell {

// Installs the hook for the rest of the process; `log_fd` stays open as long.
void install_crash_hook(int log_fd);

}  // namespace nuvex::app::shell
