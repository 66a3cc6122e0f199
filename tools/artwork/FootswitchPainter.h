// FootswitchPainter: the bypass strip, a round indicator lamp at the left and a chrome stomp
// switch at the right, on a transparent ground. Frame 0 shows the lamp unlit (dark red), frame 1
// lit (bright red); the switch looks the same in both.
#pragma once

#include <cairo.h>

namespace artwork {

// Lamp centre in a frame, in logical pixels (used by the tests' sampling points too).
constexpr double kLampX = 20.0;
constexpr double kLampY = 38.5;

// The two-frame strip, frames stacked top to bottom; the caller destroys it.
cairo_surface_t* MakeFootswitchStrip();

}  // namespace artwork
