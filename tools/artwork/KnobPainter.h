// KnobPainter: a red knob seen from above, lit from the upper left, with a black pointer line
// that ends in a dot. Used for both the 61-frame knob strip and the 5-frame selector strip.
#pragma once

#include <cairo.h>

namespace artwork {

// Draws one knob centred in the size x size logical square at the origin of cr's user space,
// the pointer at angleDegrees (clockwise from straight up). Everything outside the knob and its
// soft shadow stays transparent.
void PaintKnob(cairo_t* cr, double size, double angleDegrees);

// A strip of frames stacked top to bottom, frame i with its pointer at angles[i]; the caller
// destroys the returned surface.
cairo_surface_t* MakeKnobStrip(const double* angles, int frames);

}  // namespace artwork
