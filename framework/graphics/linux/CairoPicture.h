// What the painter's pictures and fonts are on cairo: an image surface (ARGB32, or RGB24 when
// opaque) and a font face. For Linux code that hands them to cairo itself (the X11 window, tests).
#pragma once

#include <cairo.h>

#include "framework/graphics/Painter.h"

struct PaintPicture {
  explicit PaintPicture(cairo_surface_t* s) : surface(s) {}
  ~PaintPicture() { cairo_surface_destroy(surface); }
  PaintPicture(const PaintPicture&) = delete;
  PaintPicture& operator=(const PaintPicture&) = delete;
  cairo_surface_t* const surface;
};

struct PaintFont {
  explicit PaintFont(cairo_font_face_t* f) : face(f) {}
  ~PaintFont() { cairo_font_face_destroy(face); }
  PaintFont(const PaintFont&) = delete;
  PaintFont& operator=(const PaintFont&) = delete;
  cairo_font_face_t* const face;
};
