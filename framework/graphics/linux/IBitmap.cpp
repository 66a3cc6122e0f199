/*
 * Reads sizes in picture pixels from the cairo surface; without one, both are 0.
 */
#include "framework/graphics/IBitmap.h"

#include <cairo.h>

int IBitmap::PixelW() const {
  return mSurface ? cairo_image_surface_get_width(mSurface.get()) : 0;
}

int IBitmap::PixelH() const {
  return mSurface ? cairo_image_surface_get_height(mSurface.get()) : 0;
}
