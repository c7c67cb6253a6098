#pragma once

#include <atomic>
#include <chrono>
#include <functional>

#include "app/host/app_host.hpp"
#include "nuvex-base/concurrency/clock.hpp"

namespace nuvex::app::shell {

// How long the exit waits for the Core's shutdown before it exits anyway.
inline constexpr std::chrono::seconds kShutdownLimit{30};

// Set by the first quit request; cleared only by an update whose installer did not start, before
// the program restarts. While clear, the loop's own wish to end when
// no window is left is refused and closing the main window is intercepted.
class QuitFlag {
 public:
  bool is_set() const { return set_.load(); }
  // Sets the flag; true for the one caller that set it first.
  bool claim() { return !set_.exchange(true); }
  // Clears the flag (the update's restart); true when it was set.
  bool release() { return set_.exchange(false); }

 private:
  std::atomic<bool> set_{false};
};

// The process's one flag.
QuitFlag& quitting();

struct ShutdownPlan {
  host::AppHost* host = nullptr;
  QuitFlag* flag = &quitting();
  // The Core's shutdown (pause the running downloads, checkpoint the store); empty when no Core
  // is registered yet.
  std::function<void()> shutdown_core;
  // Asks the relay's service loop to stop (it is not waited for); empty without one.
  std::function<void()> stop_relay;
  const concurrency::Clock* clock = &concurrency::steady_clock();
  concurrency::Clock::duration limit = kShutdownLimit;
};

// Every quit request comes here. The first one sets the flag, asks the relay's loop to stop, runs the Core's shutdown and waits
// for it at most `limit` (then warns "shutdown did not finish in 30 s; exiting"), and asks the
// loop to exit with code 0. Every later call returns at once.
void shutdown_and_exit(const ShutdownPlan& plan);

}  // namespace nuvex::app::shell
