#pragma once

#include <memory>

#include "nuvex-base/platform/clipboard_source.hpp"

// The CLIPBOARD selection as the clipboard watcher reads it, from its own thread.
namespace nuvex::app::gtk {

// The sequence is a counter of the selection's owner changes (from the main thread's
// "owner-change"); it stays 0 when the display reports no such changes (Wayland without focus,
// an X server without XFixes). Formats and text are asked for on the main loop; an answer that
// does not come within a second counts as a failed read. Text marked with an exclusion target is
// never asked for. Callable from any thread but the main one, which must be running its loop.
std::shared_ptr<platform::ClipboardSource> make_gtk_clipboard_source();

}  // namespace nuvex::app::gtk
