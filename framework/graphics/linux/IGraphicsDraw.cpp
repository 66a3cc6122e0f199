// IGraphics: drawing through cairo. Everything is drawn in logical pixels onto a context scaled
// by the total scale; pictures are scaled from their own resolution at draw time.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/graphics/IBubbleControl.h"
#include "framework/graphics/ICornerResizerControl.h"
#include "framework/graphics/IGraphics.h"

namespace {

constexpr double kPi = std::numbers::pi;

void SetColor(cairo_t* cr, const IColor& c) {
  cairo_set_source_rgba(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0);
}

}  // namespace

// Publishes `cr` as mContext while the controls draw, because they are handed this object to paint
// through; the drawing methods return at once when it is null.
void IGraphics::Draw(cairo_t* cr) {
  mContext = cr;
  cairo_save(cr);
  // SOURCE lays opaque black over whatever the target held; OVER has to be back before the
  // controls draw, or their transparent parts would wipe what lies beneath.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 1.0);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  const double scale = GetTotalScale();
  cairo_scale(cr, scale, scale);
  // Paint order is stacking order: later controls cover earlier ones, the corner resizer covers
  // them, and the bubble comes on top.
  for (auto& control : mControls) {
    control->Draw(*this);
    control->ClearDirty();
  }
  if (mCornerResizer) {
    mCornerResizer->Draw(*this);
    mCornerResizer->ClearDirty();
  }
  if (mBubble) {
    mBubble->Draw(*this);
    mBubble->ClearDirty();
  }
  cairo_restore(cr);
  mContext = nullptr;
  mNeedsFullRedraw = false;
}

void IGraphics::DrawBitmapFrame(const IBitmap& bitmap, const IRECT& bounds, int frame) {
  if (!mContext || !bitmap.IsValid()) return;
  frame = std::clamp(frame, 0, bitmap.N() - 1);
  const IRECT dest =
      bounds.GetCentredInside(static_cast<float>(bitmap.FW()), static_cast<float>(bitmap.FH()));
  const double scale = GetTotalScale();
  const double left = dest.L, top = dest.T, width = dest.W(), height = dest.H();

  // Scaling a double-resolution picture down with a good filter is slow, so each frame is scaled
  // once per total scale and sub-pixel position, then copied pixel for pixel.
  const double deviceX = left * scale;
  const double deviceY = top * scale;
  const double wholeX = std::floor(deviceX);
  const double wholeY = std::floor(deviceY);
  // Left 10.3 at scale 1.5 is 15.45: whole pixel 15 and 29 64ths. The total scale is not passed to
  // the key and the surface counts by address, so cached frames must be dropped when the scale
  // changes or a surface is freed.
  const ScaledFrameKey key{bitmap.GetSurface(), frame,
                           static_cast<int>(std::lround((deviceX - wholeX) * 64)),
                           static_cast<int>(std::lround((deviceY - wholeY) * 64))};
  auto scaled = mScaledFrames.find(key);
  if (scaled == mScaledFrames.end()) {
    const double offsetX = key.fracX / 64.0;
    const double offsetY = key.fracY / 64.0;
    const int w = static_cast<int>(std::ceil(width * scale + offsetX));
    const int h = static_cast<int>(std::ceil(height * scale + offsetY));
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1));
    cairo_t* cr = cairo_create(surface);
    const bool across = bitmap.GetFramesAreHorizontal();
    cairo_translate(cr, offsetX, offsetY);
    // From picture pixels to device pixels: a picture for scale 2 shown at 1.5 is drawn at 0.75, a
    // 40-pixel frame as 30.
    cairo_scale(cr, scale / bitmap.GetScale(), scale / bitmap.GetScale());
    cairo_rectangle(cr, 0, 0, bitmap.FramePixelW(), bitmap.FramePixelH());
    cairo_clip(cr);
    cairo_set_source_surface(cr, bitmap.GetSurface(), across ? -frame * bitmap.FramePixelW() : 0.0,
                             across ? 0.0 : -frame * bitmap.FramePixelH());
    // Only this frame's pixels may bleed into the filter.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    scaled =
        mScaledFrames.emplace(key, std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy))
            .first;
  }

  cairo_save(mContext);
  // The frame is already at device resolution with its fraction drawn in, so whole-pixel placement
  // copies it without resampling.
  cairo_identity_matrix(mContext);
  cairo_set_source_surface(mContext, scaled->second.get(), wholeX, wholeY);
  cairo_paint(mContext);
  cairo_restore(mContext);
}

void IGraphics::FillRect(const IColor& color, const IRECT& bounds) {
  if (!mContext) return;
  SetColor(mContext, color);
  cairo_rectangle(mContext, bounds.L, bounds.T, bounds.W(), bounds.H());
  cairo_fill(mContext);
}

void IGraphics::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3,
                             float y3) {
  if (!mContext) return;
  SetColor(mContext, color);
  cairo_move_to(mContext, x1, y1);
  cairo_line_to(mContext, x2, y2);
  cairo_line_to(mContext, x3, y3);
  cairo_close_path(mContext);
  cairo_fill(mContext);
}

void IGraphics::DrawBubble(const IRECT& box, float cornerRadius, float pointerX, float pointerY,
                           const IColor& fill, const IColor& outline) {
  if (!mContext) return;
  cairo_t* cr = mContext;
  const double l = box.L, t = box.T, r = box.R, b = box.B, px = pointerX, py = pointerY;
  // At most half of each side, so that opposite corners don't overlap: a 30 x 10 box asking for 8
  // gets 5.
  const double radius = std::min({static_cast<double>(cornerRadius), (r - l) / 2, (b - t) / 2});
  // The arrow's base spans ax - half to ax + half, clear of the rounded corners. With radius 5 and
  // half 6, a box 20 wide gives bounds 11 and 9; the upper is raised to 11 because std::clamp
  // needs low <= high.
  const double half = IBubbleControl::kArrowSize;
  // Where the pointer leaves the box: below it when the tip is below, above it when above.
  const double ax =
      std::clamp(px, l + radius + half, std::max(l + radius + half, r - radius - half));
  // Drops the current point that an earlier cairo_show_text leaves; the first arc would draw a
  // line from it.
  cairo_new_path(cr);
  cairo_arc(cr, r - radius, t + radius, radius, -kPi / 2, 0);
  cairo_arc(cr, r - radius, b - radius, radius, 0, kPi / 2);
  // The path runs clockwise, so the base goes right to left here and left to right at the top. A
  // tip level with the box gets no arrow.
  if (py >= b) {
    cairo_line_to(cr, ax + half, b);
    cairo_line_to(cr, px, py);
    cairo_line_to(cr, ax - half, b);
  }
  cairo_arc(cr, l + radius, b - radius, radius, kPi / 2, kPi);
  cairo_arc(cr, l + radius, t + radius, radius, kPi, 3 * kPi / 2);
  if (py <= t) {
    cairo_line_to(cr, ax - half, t);
    cairo_line_to(cr, px, py);
    cairo_line_to(cr, ax + half, t);
  }
  cairo_close_path(cr);
  SetColor(cr, fill);
  cairo_fill_preserve(cr);
  SetColor(cr, outline);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

// Needs mContext set, and changes its font, so callers wrap this in save and restore.
void IGraphics::ApplyFont(const IText& text) {
  const auto font = mFonts.find(text.font);
  if (font != mFonts.end())
    cairo_set_font_face(mContext, font->second.get());
  else
    cairo_select_font_face(mContext, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(mContext, text.size);
}

void IGraphics::DrawText(const IText& text, const std::string& str, const IRECT& bounds) {
  if (!mContext) return;
  cairo_t* cr = mContext;
  cairo_save(cr);
  ApplyFont(text);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, str.c_str(), &extents);
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);

  const double l = bounds.L, t = bounds.T, r = bounds.R, b = bounds.B;
  double x = l;
  // Centres the ink, not the advance: in 0 to 100, ink 30 wide with bearing 2 starts the pen at 33
  // and covers 35 to 65.
  if (text.align == EAlign::Center) x = (l + r) / 2 - extents.width / 2 - extents.x_bearing;
  if (text.align == EAlign::Far) x = r - extents.x_advance;
  // Vertical placement by the font's ascent and descent, so digits and capitals share a line.
  double y = t + font.ascent;
  // For 0 to 40 with ascent 14 and descent 4 the baseline is 25, and the line fills 11 to 29.
  if (text.valign == EVAlign::Middle) y = (t + b) / 2 + (font.ascent - font.descent) / 2;
  if (text.valign == EVAlign::Bottom) y = b - font.descent;
  SetColor(cr, text.fgColor);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, str.c_str());
  cairo_restore(cr);
}

std::pair<float, float> IGraphics::MeasureText(const IText& text, const std::string& str) {
  // Measuring needs a context even outside Draw; a 1 x 1 image serves.
  cairo_surface_t* scratch = nullptr;
  // ApplyFont works on mContext, so the scratch context stands in for it and the saved value, null
  // outside Draw, is put back at the end.
  cairo_t* saved = mContext;
  if (!mContext) {
    scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    mContext = cairo_create(scratch);
  }
  cairo_save(mContext);
  ApplyFont(text);
  cairo_text_extents_t extents;
  cairo_text_extents(mContext, str.c_str(), &extents);
  cairo_font_extents_t font;
  cairo_font_extents(mContext, &font);
  cairo_restore(mContext);
  if (scratch) {
    cairo_destroy(mContext);
    cairo_surface_destroy(scratch);
  }
  mContext = saved;
  // The width is the pen's advance, the height the font's line: an empty string gives 0 and a full
  // line height.
  return {static_cast<float>(extents.x_advance), static_cast<float>(font.ascent + font.descent)};
}
