/*
 * Wraps a function in a heap object and queues it as an idle source on GLib's default context.
 * run_posted calls it there and removes the source; GLib then calls drop_posted, which frees it.
 */
#include "app/glib/posted_work.hpp"

#include <glib.h>

#include <atomic>
#include <utility>

namespace nuvex::app::glib {
namespace {

struct PostedWork {
  std::function<void()> work;
  // Stored (release) once the work is made, read (acquire) before it runs.
  std::atomic<bool> handed_over{false};
};

gboolean run_posted(gpointer data) {
  auto* posted = static_cast<PostedWork*>(data);
  (void)posted->handed_over.load(std::memory_order_acquire);
  posted->work();
  return G_SOURCE_REMOVE;
}

// The one place the object is freed, whether or not the work ran.
void drop_posted(gpointer data) {
  auto* posted = static_cast<PostedWork*>(data);
  (void)posted->handed_over.load(std::memory_order_acquire);
  delete posted;
}

}  // namespace

void post_to_main_loop(std::function<void()> work) {
  auto* posted = new PostedWork{std::move(work)};
  posted->handed_over.store(true, std::memory_order_release);
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, posted, drop_posted);
}

}  // namespace nuvex::app::glib
