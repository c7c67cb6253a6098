#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <functional>

namespace nuvex::app::gtk::testing {

// Runs the default main context until `done()` holds or `limit` has passed (a timer source ends
// the wait, so every step waits on an event); whether it held.
inline bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  bool expired = false;
  guint timer = g_timeout_add(static_cast<guint>(limit.count()), [](gpointer flag) -> gboolean {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
  }, &expired);
  while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
  if (!expired) g_source_remove(timer);
  return done();
}

}  // namespace nuvex::app::gtk::testing
