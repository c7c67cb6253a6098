#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// How the program's web views draw: composited (and so with backdrop filters) or not, and whether
// their drawing is done in software, where every repaint costs the processor.
namespace nuvex::app::gtk {

// Whether WebKit composites, and so draws backdrop filters: not when WEBKIT_DISABLE_COMPOSITING_MODE
// is set to anything but "0", as users set it where the graphics driver fails WebKit.
bool views_composite();

// The parts of a GL renderer's name, in lower case, that mark a software rasteriser (Mesa's
// llvmpipe and softpipe, SwiftShader, a "basic render" driver). The pages' graphics level tells
// software by the same names (app/ui/shell/graphics/level.ts); a test keeps the two lists equal.
std::span<const std::string_view> software_renderer_names();

// Whether a GL renderer, as GL names it, holds one of those names, in any case.
bool is_software_renderer(std::string_view renderer);

// Whether the views draw in software: without compositing, or composited by a software renderer.
// An unknown renderer counts as hardware. Pure: the caller reads both.
bool views_draw_in_software(bool composite, const std::optional<std::string>& renderer);

}  // namespace nuvex::app::gtk
