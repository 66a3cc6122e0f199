// The painter on cairo: each call is the cairo operation of the same name; a colour is set as
// the source just before it is used.
#include <cairo.h>

#include "framework/graphics/Painter.h"
#include "framework/graphics/linux/CairoPicture.h"

struct Painter::State {
  cairo_t* cr;
};

namespace {

void SetSource(cairo_t* cr, const PaintColor& c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

}  // namespace

Painter::Painter(PaintPicture& target)
    : mState(std::make_unique<State>(State{cairo_create(target.surface)})) {}

Painter::~Painter() {
  // Finishes pending drawing so that code reading the surface's pixels directly sees it; the
  // target is borrowed from the context, so this comes before the destroy.
  cairo_surface_flush(cairo_get_target(mState->cr));
  cairo_destroy(mState->cr);
}

void Painter::Save() {
  cairo_save(mState->cr);
}

void Painter::Restore() {
  cairo_restore(mState->cr);
}

void Painter::Translate(double x, double y) {
  cairo_translate(mState->cr, x, y);
}

void Painter::Scale(double factor) {
  cairo_scale(mState->cr, factor, factor);
}

void Painter::Rotate(double radians) {
  cairo_rotate(mState->cr, radians);
}

void Painter::Clear(const PaintColor& color) {
  cairo_t* cr = mState->cr;
  cairo_save(cr);
  cairo_reset_clip(cr);
  // SOURCE replaces pixels, alpha included, so a transparent colour erases; blending with OVER
  // would leave the old picture. The restore brings back the clip and the operator.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  SetSource(cr, color);
  cairo_paint(cr);
  cairo_restore(cr);
}

void Painter::MoveTo(double x, double y) {
  cairo_move_to(mState->cr, x, y);
}

void Painter::LineTo(double x, double y) {
  cairo_line_to(mState->cr, x, y);
}

void Painter::Arc(double cx, double cy, double radius, double from, double to) {
  // cairo_arc runs towards growing angles and adds full turns to `to` while it is below `from`: 0
  // to -pi/2 becomes 0 to 3pi/2, three quarters of a circle.
  cairo_arc(mState->cr, cx, cy, radius, from, to);
}

void Painter::AddRectangle(double x, double y, double width, double height) {
  cairo_rectangle(mState->cr, x, y, width, height);
}

void Painter::ClosePath() {
  cairo_close_path(mState->cr);
}

void Painter::Fill(const PaintColor& color, bool keepPath) {
  SetSource(mState->cr, color);
  if (keepPath)
    cairo_fill_preserve(mState->cr);
  else
    cairo_fill(mState->cr);
}

void Painter::Stroke(const PaintColor& color, double lineWidth, bool roundJoins) {
  cairo_t* cr = mState->cr;
  SetSource(cr, color);
  // The width goes through the transform in force at the stroke: 1 after Scale(2) is 2 device
  // pixels.
  cairo_set_line_width(cr, lineWidth);
  cairo_set_line_join(cr, roundJoins ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
  cairo_stroke(cr);
}

void Painter::Clip() {
  cairo_clip(mState->cr);
}

void Painter::SetFont(const PaintFont* font, double size) {
  cairo_t* cr = mState->cr;
  if (font)
    cairo_set_font_face(cr, font->face);
  else
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

TextExtents Painter::MeasureText(const std::string& utf8) {
  cairo_text_extents_t text;
  cairo_text_extents(mState->cr, utf8.c_str(), &text);
  cairo_font_extents_t font;
  cairo_font_extents(mState->cr, &font);
  // Ascent and descent come from the font, not the string, so "a" and "Ag" give the same line
  // height.
  return {text.x_advance, text.x_bearing, text.width, font.ascent, font.descent};
}

void Painter::ShowText(const std::string& utf8, double x, double y, const PaintColor& color) {
  cairo_t* cr = mState->cr;
  SetSource(cr, color);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, utf8.c_str());
  cairo_new_path(cr);  // the text leaves no current point for a following arc to join
}

void Painter::DrawPicture(const PaintPicture& source, int sx, int sy, int sw, int sh, double x,
                          double y, double scale) {
  cairo_t* cr = mState->cr;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale, scale);
  // Needs an empty path: cairo_save does not set the path aside, so points added earlier would
  // join this clip.
  cairo_rectangle(cr, 0, 0, sw, sh);
  cairo_clip(cr);
  // Shifting by -sx, -sy puts source pixel (sx, sy) on the origin, now at (x, y). With sx 100 and
  // scale 0.5, pixel column 110 lands at x + 5.
  cairo_set_source_surface(cr, source.surface, -sx, -sy);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

void Painter::BlitPicture(const PaintPicture& picture, int x, int y) {
  cairo_t* cr = mState->cr;
  cairo_save(cr);
  // Must precede the source, whose position is fixed by the transform current when it is set. The
  // clip still applies.
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, picture.surface, x, y);
  cairo_paint(cr);
  cairo_restore(cr);
}
