#pragma once

#include <optional>
#include <string>

// The display's OpenGL renderer as GL names it ("llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa Intel(R)
// UHD Graphics 620 (KBL GT2)"). WebKit gives its pages a fixed adapter name in place of the real
// one, so the pages learn from the host whether the web views' GL draws in software.
namespace nuvex::app::gtk {

// Read once, on first call, from a GL context of the default display's root window that is let go
// at once; nothing when the display offers no GL (Wayland without EGL, a failing driver). Main
// thread only.
std::optional<std::string> display_gl_renderer();

// The renderer that draws the web views: the display's while they composite; nothing without
// compositing, where they paint in software whatever the GL (and the display is not probed).
// Main thread only.
std::optional<std::string> views_gl_renderer();

}  // namespace nuvex::app::gtk
