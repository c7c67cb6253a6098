#pragma once

#include <optional>

#include "app/host/app_window.hpp"

// Where the floating windows go and how big the pulse window grows: plain arithmetic.
namespace nuvex::app::shell {

// The corner position of a window of `outer` size on `monitor`: `margin` (24 × scale) from the
// right and bottom edges of the work area, and `lift` (260 × scale) higher when `raise`.
host::PhysicalPosition corner_position(const host::Monitor& monitor, host::PhysicalSize outer, bool raise);

// The pulse window's new logical size for its content's `height` and `width` (each used only when
// finite and at least 1, capped at 2000 and 1000; else the current one), given its `outer` size
// and `scale`; none when neither differs from the current logical size by 1 or more.
std::optional<host::LogicalSize> pulse_size(host::PhysicalSize outer, double scale, std::optional<double> height,
                                            std::optional<double> width);

}  // namespace nuvex::app::shell
