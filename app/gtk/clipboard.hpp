#pragma once

#include <functional>
#include <string>

// The desktop's clipboard (the CLIPBOARD selection), text only. Main thread only.
namespace nuvex::app::gtk {

// Replaces the clipboard's contents with the text and offers it to a clipboard manager, so a copied
// link is still there after the program quits.
void write_clipboard_text(const std::string& text);

// Asks for the clipboard's text; `done` runs later on the main thread with it, or with "" when the
// clipboard holds no text (only an image, say) or cannot be read.
void request_clipboard_text(std::function<void(std::string)> done);

// Hands the clipboard's text to a clipboard manager now, where one runs (before the exit).
void store_clipboard();

}  // namespace nuvex::app::gtk
