/*
 * Builds paths, gradients, seeded textures and spaced lettering on a caller's cairo context. The
 * three texture painters draw numbers from a Noise of their own and hand PaintTexture a function
 * giving brightness per pixel; it turns that into a temporary image and paints it through the
 * current clip. Text is measured first and then placed glyph by glyph with the same advances, so
 * the font must be set on the context beforehand.
 */
#include "Shading.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "PanelLayout.h"

namespace artwork {

Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb c, double k) {
  return {std::clamp(c.r * k, 0.0, 1.0), std::clamp(c.g * k, 0.0, 1.0),
          std::clamp(c.b * k, 0.0, 1.0)};
}

void SetColour(cairo_t* cr, Rgb c, double alpha) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void AddStop(cairo_pattern_t* p, double offset, Rgb c, double alpha) {
  cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, alpha);
}

void CirclePath(cairo_t* cr, double x, double y, double r) {
  // Without a new sub-path, cairo would join any current point to the start of the arc with a
  // straight line.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0.0, 2.0 * std::numbers::pi);
  cairo_close_path(cr);
}

void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
  const double pi = std::numbers::pi;
  // Cairo draws the straight sides itself, linking each arc's end to the next one's start, so the
  // corners must stay in clockwise order. r should not exceed half the shorter side.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -pi / 2.0, 0.0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0.0, pi / 2.0);
  cairo_arc(cr, x + r, y + h - r, r, pi / 2.0, pi);
  cairo_arc(cr, x + r, y + r, r, pi, 1.5 * pi);
  cairo_close_path(cr);
}

// The shifts never turn a nonzero state into zero, so the sequence cannot get stuck; the largest
// state, 2^32 - 1, still gives less than 1.
double Noise::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<double>(state_) / 4294967296.0;
}

namespace {

// A pixel-resolution ARGB texture covering w x h logical pixels; fill(x, y) gives a signed
// brightness (-1 dark .. +1 light) per pixel, painted with alpha |value| * strength.
template <typename Fill>
void PaintTexture(cairo_t* cr, double x, double y, double w, double h, double strength, Fill fill) {
  // Rounding up covers a partly used last pixel: a width of 10.3 needs 21 pixels, not 20.
  const int pw = static_cast<int>(std::ceil(w * kScale));
  const int ph = static_cast<int>(std::ceil(h * kScale));
  cairo_surface_t* tex = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_surface_flush(tex);
  unsigned char* data = cairo_image_surface_get_data(tex);
  const int stride = cairo_image_surface_get_stride(tex);
  for (int j = 0; j < ph; ++j) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(j) * stride);
    for (int i = 0; i < pw; ++i) {
      const double v = std::clamp(fill(i, j), -1.0, 1.0);
      // With strength 0.06, v = 0.5 gives alpha 8 and grey 8, a faint white; v = -0.5 gives alpha
      // 8 and grey 0, a faint black. Strength must stay within 0..1 or alpha overflows its byte.
      const auto a = static_cast<std::uint32_t>(std::lround(std::abs(v) * strength * 255.0));
      const std::uint32_t grey = v > 0.0 ? a : 0u;  // premultiplied white or black
      row[i] = (a << 24) | (grey << 16) | (grey << 8) | grey;
    }
  }
  // Cairo must be told that the pixels were changed behind its back before the surface is used as
  // a source.
  cairo_surface_mark_dirty(tex);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // Cancels the pictures' own scaling, so one texture pixel lands on one picture pixel.
  cairo_scale(cr, 1.0 / kScale, 1.0 / kScale);
  cairo_set_source_surface(cr, tex, 0.0, 0.0);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(tex);
}

}  // namespace

void PaintGrain(cairo_t* cr, double x, double y, double w, double h, std::uint32_t seed,
                double strength) {
  Noise noise(seed);
  // The noise ignores the position, so the pattern depends on PaintTexture visiting pixels row by
  // row.
  PaintTexture(cr, x, y, w, h, strength, [&](int, int) { return noise.Next() * 2.0 - 1.0; });
}

void PaintBrushStreaks(cairo_t* cr, double x, double y, double w, double h, std::uint32_t seed,
                       double strength) {
  Noise noise(seed);
  // Must match the size PaintTexture computes, since the lookup below indexes field with its i and
  // j.
  const int pw = static_cast<int>(std::ceil(w * kScale));
  const int ph = static_cast<int>(std::ceil(h * kScale));
  // Each row is a slowly wandering value plus a little fine noise: long horizontal streaks.
  std::vector<double> field(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph));
  for (int j = 0; j < ph; ++j) {
    double level = noise.Next() * 2.0 - 1.0;
    const double rowBias = (noise.Next() * 2.0 - 1.0) * 0.6;
    for (int i = 0; i < pw; ++i) {
      // Each pixel keeps 98.5% of the previous level, so a streak fades over roughly 67 pixels.
      // Sums beyond -1..1 are clamped in PaintTexture.
      level = 0.985 * level + 0.015 * (noise.Next() * 2.0 - 1.0) * 6.0;
      field[static_cast<std::size_t>(j) * static_cast<std::size_t>(pw) +
            static_cast<std::size_t>(i)] =
          0.5 * rowBias + 0.4 * level + 0.25 * (noise.Next() * 2.0 - 1.0);
    }
  }
  PaintTexture(cr, x, y, w, h, strength, [&](int i, int j) {
    return field[static_cast<std::size_t>(j) * static_cast<std::size_t>(pw) +
                 static_cast<std::size_t>(i)];
  });
}

void PaintTurningMarks(cairo_t* cr, double cx, double cy, double r, std::uint32_t seed,
                       double strength) {
  Noise noise(seed);
  // One brightness per pixel of radius: r = 26.5 gives 54 rings.
  const int rings = static_cast<int>(std::ceil(r * kScale)) + 1;
  std::vector<double> ringLevel(static_cast<std::size_t>(rings));
  for (double& v : ringLevel) v = noise.Next() * 2.0 - 1.0;
  PaintTexture(cr, cx - r, cy - r, 2.0 * r, 2.0 * r, strength, [&](int i, int j) {
    const double dx = (i + 0.5) / kScale - r;
    const double dy = (j + 0.5) / kScale - r;
    const double d = std::sqrt(dx * dx + dy * dy) * kScale;
    // The texture is square, so its corners lie beyond the last ring and reuse it; the caller's
    // clip has to cut them off.
    const auto k = std::min(static_cast<std::size_t>(d), ringLevel.size() - 1);
    return ringLevel[k];
  });
}

// Measures one byte at a time, as DrawText draws, so text must hold single-byte characters. Three
// glyphs with tracking 1.5 add 3.0 to their advances.
double TextWidth(cairo_t* cr, const char* text, double tracking) {
  const std::string s(text);
  double width = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char glyph[2] = {s[i], '\0'};
    cairo_text_extents_t e;
    cairo_text_extents(cr, glyph, &e);
    width += e.x_advance + (i + 1 < s.size() ? tracking : 0.0);
  }
  return width;
}

void DrawText(cairo_t* cr, const char* text, double x, double y, Align align, double tracking) {
  const double width = TextWidth(cr, text, tracking);
  double pen = align == Align::Left ? x : align == Align::Centre ? x - width / 2.0 : x - width;
  const std::string s(text);
  for (char c : s) {
    const char glyph[2] = {c, '\0'};
    cairo_text_extents_t e;
    cairo_text_extents(cr, glyph, &e);
    cairo_move_to(cr, pen, y);
    cairo_text_path(cr, glyph);
    pen += e.x_advance + tracking;
  }
  // All glyphs are filled as one path, together with any path already open on cr.
  cairo_fill(cr);
}

}  // namespace artwork
