#pragma once

#include <optional>
#include <string>
#include <string_view>

// How the program's web views draw: composited (and so with backdrop filters) or not, and whether
// their drawing is done in software, where every repaint costs the processor.
namespace nuvex::app::gtk {

// Whether WebKit composites, and so draws backdrop filters: not when WEBKIT_DISABLE_COMPOSITING_MODE
// is set to anything but "0", as users set it where the graphics driver fails WebKit.
bool views_composite();

// Whether a GL renderer, as GL names it, is a software rasteriser (Mesa's llvmpipe and softpipe,
// SwiftShader, a "basic render" driver): the names the pages' graphics level takes for software.
bool is_software_renderer(std::string_view renderer);

// Whether the views draw in software: without compositing, or composited by a software renderer.
// An unknown renderer counts as hardware. Pure: the caller reads both.
bool views_draw_in_software(bool composite, const std::optional<std::string>& renderer);

}  // namespace nuvex::app::gtk
