#include "app/testbridge/loop_host.hpp"

namespace nuvex::app::testbridge {
namespace {

struct PostedWork {
  std::function<void()> work;
};

gboolean run_posted(gpointer data) {
  static_cast<PostedWork*>(data)->work();
  return G_SOURCE_REMOVE;
}

void drop_posted(gpointer data) { delete static_cast<PostedWork*>(data); }

}  // namespace

LoopHost::LoopHost(host::WindowObserver observer)
    : loop_(g_main_loop_new(nullptr, FALSE)), main_thread_(std::this_thread::get_id()), windows_(std::move(observer)) {}

LoopHost::~LoopHost() { g_main_loop_unref(loop_); }

bool LoopHost::on_main() const { return std::this_thread::get_id() == main_thread_; }

void LoopHost::run_on_main(std::function<void()> work) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new PostedWork{std::move(work)}, drop_posted);
}

void LoopHost::exit(int code) {
  {
    std::lock_guard lock(exit_mutex_);
    if (exiting_) return;
    exiting_ = true;
    exit_code_ = code;
  }
  run_on_main([this] { g_main_loop_quit(loop_); });
}

int LoopHost::run() {
  g_main_loop_run(loop_);
  std::lock_guard lock(exit_mutex_);
  return exit_code_;
}

}  // namespace nuvex::app::testbridge
