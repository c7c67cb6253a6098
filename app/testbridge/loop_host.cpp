/*
 * Backs the host's calls with a GLib main loop: work is posted to it, and the code given to exit
 * is what run returns once the loop has stopped.
 */
#include "app/testbridge/loop_host.hpp"

#include "app/glib/posted_work.hpp"

namespace nuvex::app::testbridge {

LoopHost::LoopHost(host::WindowObserver observer)
    : loop_(g_main_loop_new(nullptr, FALSE)), main_thread_(std::this_thread::get_id()), windows_(std::move(observer)) {}

LoopHost::~LoopHost() { g_main_loop_unref(loop_); }

bool LoopHost::on_main() const { return std::this_thread::get_id() == main_thread_; }

void LoopHost::run_on_main(std::function<void()> work) {
  glib::post_to_main_loop(std::move(work));
}

void LoopHost::exit(int code) {
  {
    std::lock_guard lock(exit_mutex_);
    // The first exit wins: exit(1) after exit(0) leaves the code 0 and posts no second quit.
    if (exiting_) return;
    exiting_ = true;
    exit_code_ = code;
  }
  // Posted because a quit made before g_main_loop_run would be lost.
  run_on_main([this] { g_main_loop_quit(loop_); });
}

int LoopHost::run() {
  g_main_loop_run(loop_);
  std::lock_guard lock(exit_mutex_);
  return exit_code_;
}

}  // namespace nuvex::app::testbridge
