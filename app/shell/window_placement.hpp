#pragma once

#include <cstddef>
#include <optional>

#include "app/host/app_window.hpp"

// Where the floating windows go and how big the pulse window grows: plain arithmetic.
namespace nuvex::app::shell {

// The corner position of a window of `outer` size on `monitor`: `margin` (24 × scale) from the
// right and bottom edges of the work area, and `lift` (260 × scale) higher when `raise`.
host::PhysicalPosition corner_position(const host::Monitor& monitor, host::PhysicalSize outer, bool raise);

// How far each further window of a kind open at once is moved right and down from the first, in
// logical pixels.
inline constexpr double kCascadeStep = 32;

// The top-left of a window of `outer` size centred in the monitor's work area.
host::PhysicalPosition centred_position(const host::Monitor& monitor, host::PhysicalSize outer);

// Where the window in `slot` (0: the first) of a kind's open windows goes: `slot` cascade steps
// right and down from `base`, the first's place. A step that would push the window past the work
// area's right or bottom edge starts again at the area's top-left, one step in.
host::PhysicalPosition cascade_position(host::PhysicalPosition base, std::size_t slot, const host::Monitor& monitor,
                                        host::PhysicalSize outer);

// The pulse window's new logical size for its content's `height` and `width` (each used only when
// finite and at least 1, capped at 2000 and 1000; else the current one), given its `outer` size
// and `scale`; none when neither differs from the current logical size by 1 or more.
std::optional<host::LogicalSize> pulse_size(host::PhysicalSize outer, double scale, std::optional<double> height,
                                            std::optional<double> width);

}  // namespace nuvex::app::shell
