// IconPainter: the application icon for desktop menus, the pedal seen from above at a glance: a
// dark enclosure with one big red knob turned up and a chrome footswitch beside a lit lamp on the
// light lower plate. Drawn as vectors, so every size is sharp.
#pragma once

#include <cairo.h>

namespace artwork {

// A size x size icon on a transparent ground; the caller destroys it.
cairo_surface_t* MakeIcon(int size);

}  // namespace artwork
