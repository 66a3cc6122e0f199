/*
 * Draws the bypass control as a vertical strip of frames that differ only in the lamp.
 * MakeFootswitchStrip shifts and clips the shared cairo context for each frame, then paints lamp
 * and switch at the same frame coordinates. Both are built from stacked discs, largest first, each
 * leaving a ring of the one below visible. The metal parts share one gradient helper, whose
 * inverted form makes a part look recessed rather than raised.
 */
#include "FootswitchPainter.h"

#include <cmath>
#include <numbers>

#include "PanelLayout.h"
#include "Shading.h"

namespace artwork {
namespace {

constexpr Rgb kBlack{0.02, 0.02, 0.02};
constexpr Rgb kWhite{1.0, 1.0, 1.0};
constexpr Rgb kChromeLight{0.93, 0.94, 0.96};
constexpr Rgb kChrome{0.62, 0.64, 0.67};
constexpr Rgb kChromeDark{0.22, 0.23, 0.25};

// Switch centre within a frame, level with the lamp and 50 units to its right.
constexpr double kSwitchX = 70.0;
constexpr double kSwitchY = 38.5;

// Holds alpha steady out to the inner radius, then fades to nothing at the outer one, so the
// disc's own edge never shows.
void SoftShadow(cairo_t* cr, double x, double y, double inner, double outer, double alpha) {
  cairo_pattern_t* p = cairo_pattern_create_radial(x, y, inner, x, y, outer);
  AddStop(p, 0.0, kBlack, alpha);
  AddStop(p, 1.0, kBlack, 0.0);
  cairo_set_source(cr, p);
  CirclePath(cr, x, y, outer);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// A chrome-like fill: bands of light and dark across the diagonal, as a polished part reflects.
cairo_pattern_t* ChromeGradient(double x, double y, double r, bool inverted) {
  // The axis runs from upper left to lower right and reaches beyond a circle of radius r, so the
  // end colours are not quite reached at its rim. The caller has to destroy the returned pattern.
  cairo_pattern_t* p = cairo_pattern_create_linear(x - r * 0.7, y - r, x + r * 0.7, y + r);
  // Inverting swaps the end colours: dark at the upper left reads as a hollow under the same
  // light.
  const Rgb a = inverted ? kChromeDark : kChromeLight;
  const Rgb b = inverted ? kChromeLight : kChromeDark;
  AddStop(p, 0.0, a);
  AddStop(p, 0.35, kChrome);
  AddStop(p, 0.5, Mix(kChrome, b, 0.5));
  AddStop(p, 0.62, kChrome);
  AddStop(p, 1.0, b);
  return p;
}

void PaintLamp(cairo_t* cr, bool lit) {
  const double x = kLampX;
  const double y = kLampY;
  if (lit) {
    // Glow around the bezel.
    cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 6.0, x, y, 19.0);
    // Drawn before the bezel, which hides the middle; only the part between radius 10.5 and 19
    // stays visible. With the lamp at x = 20 the glow ends 1 unit inside the frame's left edge.
    cairo_pattern_add_color_stop_rgba(glow, 0.0, 1.0, 0.12, 0.06, 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 0.5, 1.0, 0.10, 0.05, 0.16);
    cairo_pattern_add_color_stop_rgba(glow, 1.0, 1.0, 0.10, 0.05, 0.0);
    cairo_set_source(cr, glow);
    CirclePath(cr, x, y, 19.0);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
  }
  SoftShadow(cr, x + 0.6, y + 1.3, 9.0, 12.5, 0.6);

  // Chrome bezel with a dark seat for the lens.
  cairo_pattern_t* bezel = ChromeGradient(x, y, 10.5, false);
  cairo_set_source(cr, bezel);
  CirclePath(cr, x, y, 10.5);
  cairo_fill(cr);
  cairo_pattern_destroy(bezel);
  // The seat's radius of 8.4 leaves 2.1 units of bezel showing. The dark disc of 7.6 and the lens
  // of 7.0 then leave narrower rings in turn.
  cairo_pattern_t* seat = ChromeGradient(x, y, 8.4, true);
  cairo_set_source(cr, seat);
  CirclePath(cr, x, y, 8.4);
  cairo_fill(cr);
  cairo_pattern_destroy(seat);
  SetColour(cr, kBlack, 0.85);
  CirclePath(cr, x, y, 7.6);
  cairo_fill(cr);

  // Lens.
  cairo_pattern_t* lens = cairo_pattern_create_radial(x - 1.5, y - 1.8, 0.5, x, y, 7.2);
  if (lit) {
    cairo_pattern_add_color_stop_rgb(lens, 0.0, 1.0, 0.88, 0.80);
    cairo_pattern_add_color_stop_rgb(lens, 0.3, 1.0, 0.30, 0.18);
    cairo_pattern_add_color_stop_rgb(lens, 0.75, 0.93, 0.06, 0.04);
    cairo_pattern_add_color_stop_rgb(lens, 1.0, 0.62, 0.02, 0.02);
  } else {
    cairo_pattern_add_color_stop_rgb(lens, 0.0, 0.42, 0.07, 0.06);
    cairo_pattern_add_color_stop_rgb(lens, 0.6, 0.26, 0.03, 0.03);
    cairo_pattern_add_color_stop_rgb(lens, 1.0, 0.12, 0.01, 0.01);
  }
  cairo_set_source(cr, lens);
  CirclePath(cr, x, y, 7.0);
  cairo_fill(cr);
  cairo_pattern_destroy(lens);

  // Reflection on the lens' glass.
  cairo_save(cr);
  // Moves the origin to the highlight, tilts it with the right end up and flattens it, so the
  // circle of radius 3.6 below comes out as an ellipse 2.16 high from its centre. The gradient is
  // set under the same transform and flattens with it.
  cairo_translate(cr, x - 2.6, y - 3.2);
  cairo_rotate(cr, -0.6);
  cairo_scale(cr, 1.0, 0.6);
  cairo_pattern_t* glare = cairo_pattern_create_radial(0.0, 0.0, 0.0, 0.0, 0.0, 3.6);
  AddStop(glare, 0.0, kWhite, lit ? 0.85 : 0.6);
  AddStop(glare, 1.0, kWhite, 0.0);
  cairo_set_source(cr, glare);
  CirclePath(cr, 0.0, 0.0, 3.6);
  cairo_fill(cr);
  cairo_pattern_destroy(glare);
  cairo_restore(cr);
}

void HexagonPath(cairo_t* cr, double x, double y, double r, double rotation) {
  // Corners lie 60 degrees apart at distance r, the first at the given rotation in radians.
  for (int k = 0; k < 6; ++k) {
    const double a = rotation + k * std::numbers::pi / 3.0;
    const double px = x + r * std::cos(a);
    const double py = y + r * std::sin(a);
    if (k == 0)
      cairo_move_to(cr, px, py);
    else
      cairo_line_to(cr, px, py);
  }
  // Closing the path gives the last corner a proper join when the outline is stroked.
  cairo_close_path(cr);
}

void PaintSwitch(cairo_t* cr) {
  const double x = kSwitchX;
  const double y = kSwitchY;
  SoftShadow(cr, x + 1.0, y + 2.2, 22.0, 29.0, 0.5);

  // Hex nut that holds the switch to the enclosure.
  const double nut = 25.0;
  const double rot = std::numbers::pi / 12.0;
  cairo_pattern_t* nutFill = ChromeGradient(x, y, nut, false);
  cairo_set_source(cr, nutFill);
  HexagonPath(cr, x, y, nut, rot);
  cairo_fill(cr);
  cairo_pattern_destroy(nutFill);
  // Facets: each of the six bevels lit by how it faces the upper left.
  cairo_set_line_width(cr, 1.4);
  for (int k = 0; k < 6; ++k) {
    const double a0 = rot + k * std::numbers::pi / 3.0;
    const double a1 = a0 + std::numbers::pi / 3.0;
    const double mid = (a0 + a1) / 2.0;
    // Dot product of the edge's outward direction with (-0.6, -0.8), a unit vector to the upper
    // left, so it ranges from -1 to 1. For k = 0 the middle is at 45 degrees and facing is about
    // -0.99, giving black at 0.54; for k = 3, opposite, it is 0.99, giving white at 0.64.
    const double facing = -0.6 * std::cos(mid) - 0.8 * std::sin(mid);
    if (facing > 0.0)
      SetColour(cr, kWhite, 0.65 * facing);
    else
      SetColour(cr, kBlack, -0.55 * facing);
    // Corners are pulled in by 0.8 so that the 1.4-wide line stays about within the nut's outline.
    cairo_move_to(cr, x + (nut - 0.8) * std::cos(a0), y + (nut - 0.8) * std::sin(a0));
    cairo_line_to(cr, x + (nut - 0.8) * std::cos(a1), y + (nut - 0.8) * std::sin(a1));
    cairo_stroke(cr);
  }
  SetColour(cr, kBlack, 0.6);
  cairo_set_line_width(cr, 0.5);
  HexagonPath(cr, x, y, nut, rot);
  cairo_stroke(cr);

  // Threaded bushing ring between nut and button.
  cairo_pattern_t* ring = ChromeGradient(x, y, 18.5, true);
  cairo_set_source(cr, ring);
  CirclePath(cr, x, y, 18.5);
  cairo_fill(cr);
  cairo_pattern_destroy(ring);
  cairo_set_line_width(cr, 0.35);
  for (int k = 0; k < 4; ++k) {
    SetColour(cr, kBlack, 0.35);
    // Radii 15.6, 16.3, 17.0 and 17.7, all between the button's edge at 14.5 and the ring's at
    // 18.5.
    CirclePath(cr, x, y, 15.6 + 0.7 * k);
    cairo_stroke(cr);
  }
  // Comes after the thread lines so that the button's shadow falls on them as well.
  SoftShadow(cr, x + 0.6, y + 1.4, 12.5, 16.5, 0.7);

  // The button: a polished cylinder seen from above with a slightly domed top.
  cairo_pattern_t* side = ChromeGradient(x, y, 14.5, false);
  cairo_set_source(cr, side);
  CirclePath(cr, x, y, 14.5);
  cairo_fill(cr);
  cairo_pattern_destroy(side);
  cairo_pattern_t* top = cairo_pattern_create_radial(x - 4.0, y - 5.0, 1.0, x, y, 14.0);
  AddStop(top, 0.0, Mix(kChromeLight, kWhite, 0.5));
  AddStop(top, 0.35, Mix(kChromeLight, kChrome, 0.45));
  AddStop(top, 0.85, Mix(kChrome, kChromeDark, 0.25));
  AddStop(top, 1.0, Mix(kChrome, kChromeDark, 0.5));
  cairo_set_source(cr, top);
  CirclePath(cr, x, y, 12.8);
  cairo_fill(cr);
  cairo_pattern_destroy(top);
  cairo_save(cr);
  CirclePath(cr, x, y, 12.8);
  // The marks are asked for out to 13.0, so this clip trims them to the button's top of 12.8.
  cairo_clip(cr);
  PaintTurningMarks(cr, x, y, 13.0, 0xf007u, 0.10);
  cairo_restore(cr);
  cairo_set_line_width(cr, 0.6);
  SetColour(cr, kBlack, 0.45);
  CirclePath(cr, x, y, 12.8);
  cairo_stroke(cr);
  SetColour(cr, kBlack, 0.55);
  CirclePath(cr, x, y, 14.5);
  cairo_stroke(cr);
}

}  // namespace

cairo_surface_t* MakeFootswitchStrip() {
  // The frame size times kScale should be whole: the cast drops any fraction, while the shift per
  // frame below does not, and later frames would then slip against their rows.
  const int w = static_cast<int>(kFootswitch.width * kScale);
  const int h = static_cast<int>(kFootswitch.height * kScale);
  cairo_surface_t* strip =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h * kFootswitchFrames);
  cairo_t* cr = cairo_create(strip);
  cairo_scale(cr, kScale, kScale);
  for (int i = 0; i < kFootswitchFrames; ++i) {
    // Saved and restored for each frame, otherwise the shifts would add up and the clips would
    // intersect to nothing.
    cairo_save(cr);
    cairo_translate(cr, 0.0, kFootswitch.height * i);
    cairo_rectangle(cr, 0.0, 0.0, kFootswitch.width, kFootswitch.height);
    // Keeps glow and shadows from spilling into the neighbouring frame.
    cairo_clip(cr);
    PaintLamp(cr, i == 1);
    PaintSwitch(cr);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(strip);
  return strip;
}

}  // namespace artwork
