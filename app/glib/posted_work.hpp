#pragma once

#include <functional>

// Work handed from any thread to the thread that runs the default GLib main loop.
namespace nuvex::app::glib {

// Queues `work` on the default main context at the default priority and returns at once. It runs
// there once; when the loop ends first it is dropped unrun. Everything the posting thread did
// before the call is seen by `work`, also by the thread checker: GLib orders the hand-over with
// its own locks, which a sanitizer build does not see in an uninstrumented GLib, so the hand-over
// carries an order of its own.
void post_to_main_loop(std::function<void()> work);

}  // namespace nuvex::app::glib
