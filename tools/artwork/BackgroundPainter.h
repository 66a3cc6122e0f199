// BackgroundPainter: the pedal panel. A dark powder-coated enclosure with a lighter brushed
// plate at the bottom for the footswitch; orange-red print: the control labels, the selector's
// numbers 1 to 5, the model legend with its title, the maker's and the product's names.
// Nothing is printed inside a control's rectangle, where the control's frames are drawn.
#pragma once

#include <cairo.h>

namespace artwork {

// The whole 818 x 863 pixel background; the caller destroys it.
cairo_surface_t* MakeBackground();

}  // namespace artwork
