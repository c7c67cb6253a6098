#include "app/shell/crash_hook.hpp"

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "app/shell/panic_report.hpp"

namespace nuvex::app::shell {
namespace {

std::atomic<int> g_log_fd{-1};
constexpr std::array<int, 4> kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT};

// Async-signal-safe: write(2) only.
void write_all(int fd, const char* text, std::size_t size) {
  while (size > 0) {
    ssize_t put = ::write(fd, text, size);
    if (put <= 0) return;
    text += put;
    size -= static_cast<std::size_t>(put);
  }
}

void write_both(const char* text, std::size_t size) {
  write_all(STDERR_FILENO, text, size);
  if (int fd = g_log_fd.load(); fd >= 0) write_all(fd, text, size);
}

void write_backtrace() {
  std::array<void*, 64> frames{};
  int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));
  ::backtrace_symbols_fd(frames.data(), count, STDERR_FILENO);
  if (int fd = g_log_fd.load(); fd >= 0) ::backtrace_symbols_fd(frames.data(), count, fd);
}

const char* signal_text(int sig) {
  switch (sig) {
    case SIGSEGV: return "panic: signal SIGSEGV (invalid memory access)\n";
    case SIGBUS: return "panic: signal SIGBUS (bus error)\n";
    case SIGFPE: return "panic: signal SIGFPE (arithmetic fault)\n";
    case SIGABRT: return "panic: signal SIGABRT (aborted)\n";
    default: return "panic: fatal signal\n";
  }
}

void on_fatal_signal(int sig) {
  const char* text = signal_text(sig);
  write_both(text, std::strlen(text));
  write_backtrace();
  // The handler was installed with SA_RESETHAND: raising again ends the process as the signal does.
  ::raise(sig);
}

void on_terminate() {
  std::string text = "panic: terminate called: " + describe_exception(std::current_exception()) + "\n";
  write_both(text.data(), text.size());
  write_backtrace();
  ::signal(SIGABRT, SIG_DFL);  // one report is enough
  std::abort();
}

}  // namespace

void install_crash_hook(int log_fd) {
  g_log_fd.store(log_fd);
  // Warm up backtrace(): its first call may load libgcc, which is not safe inside a handler.
  std::array<void*, 2> warm{};
  (void)::backtrace(warm.data(), static_cast<int>(warm.size()));

  // An own stack, so a stack overflow can still be reported.
  static std::array<char, 64 * 1024> alt_stack{};
  stack_t stack{};
  stack.ss_sp = alt_stack.data();
  stack.ss_size = alt_stack.size();
  ::sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_handler = on_fatal_signal;
  action.sa_flags = SA_RESETHAND | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int sig : kFatalSignals) ::sigaction(sig, &action, nullptr);
  std::set_terminate(on_terminate);
}

}  // namespace nuvex::app::shell
