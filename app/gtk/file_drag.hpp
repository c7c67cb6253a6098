#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>

// A finished file dragged out of a window's web view into other programs. Main thread only.
namespace nuvex::app::gtk {

// Starts a drag of `file` from `view` while the first or third mouse button is held: the target
// `text/uri-list` with the file's URI, the copy action only, the drag picture under the pointer.
// With neither button down it logs at debug "file drag: the mouse button is up, nothing to drag"
// and does nothing; a drag that cannot start logs "file drag failed: " at warn.
void drag_out_file(WebKitWebView* view, const std::filesystem::path& file);

// The drag picture: 64 × 64, a light outlined box on a dark square with soft corners.
GdkPixbuf* new_drag_picture();

}  // namespace nuvex::app::gtk
