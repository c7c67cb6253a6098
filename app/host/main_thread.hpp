#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "nuvex-base/concurrency/oneshot.hpp"

// The thread that owns the windows and runs the event loop, as the shell's logic sees it.
namespace nuvex::app::host {

class MainThread {
 public:
  virtual ~MainThread() = default;
  // Whether the calling thread is the main thread.
  virtual bool on_main() const = 0;
  // Queues `work` to run on the main thread and returns at once. Work posted after the loop has
  // ended is dropped.
  virtual void run_on_main(std::function<void()> work) = 0;
};

// Runs `work` on the main thread and returns its result: at once when called there (the main
// thread never waits on itself), otherwise posted and waited for. None when the loop dropped the
// work (it ended first).
template <typename F>
auto call_on_main(MainThread& main, F&& work) {
  using R = std::invoke_result_t<F>;
  if constexpr (std::is_void_v<R>) {
    if (main.on_main()) {
      std::forward<F>(work)();
      return true;
    }
    auto [sender, rx] = concurrency::make_oneshot<bool>();
    auto tx = std::make_shared<concurrency::OneshotSender<bool>>(std::move(sender));
    main.run_on_main([tx, work = std::forward<F>(work)]() mutable {
      work();
      (void)tx->send(true);
    });
    return rx.recv().has_value();
  } else {
    if (main.on_main()) return std::optional<R>(std::forward<F>(work)());
    auto [sender, rx] = concurrency::make_oneshot<R>();
    auto tx = std::make_shared<concurrency::OneshotSender<R>>(std::move(sender));
    main.run_on_main([tx, work = std::forward<F>(work)]() mutable {
      (void)tx->send(work());
    });
    auto got = rx.recv();
    return got ? std::optional<R>(std::move(*got)) : std::optional<R>();
  }
}

}  // namespace nuvex::app::host
