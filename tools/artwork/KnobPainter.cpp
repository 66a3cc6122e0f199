#include "KnobPainter.h"

#include <cmath>
#include <numbers>

#include "PanelLayout.h"
#include "Shading.h"

namespace artwork {
namespace {

constexpr Rgb kRedLight{0.97, 0.26, 0.20};
constexpr Rgb kRed{0.80, 0.07, 0.06};
constexpr Rgb kRedDark{0.36, 0.02, 0.02};
constexpr Rgb kBlack{0.03, 0.03, 0.03};
constexpr Rgb kWhite{1.0, 1.0, 1.0};

double Radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}

// Screen direction for an angle clockwise from straight up.
void Direction(double degrees, double& dx, double& dy) {
  dx = std::sin(Radians(degrees));
  dy = -std::cos(Radians(degrees));
}

void PaintShadow(cairo_t* cr, double c, double skirt) {
  cairo_pattern_t* p =
      cairo_pattern_create_radial(c + 1.0, c + 2.2, skirt - 4.0, c + 1.0, c + 2.2, skirt + 4.5);
  AddStop(p, 0.0, kBlack, 0.55);
  AddStop(p, 0.5, kBlack, 0.22);
  AddStop(p, 1.0, kBlack, 0.0);
  cairo_set_source(cr, p);
  CirclePath(cr, c + 1.0, c + 2.2, skirt + 4.5);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// The knurled skirt: a lit cone with grip ridges that turn with the knob.
void PaintSkirt(cairo_t* cr, double c, double skirt, double cap, double angle) {
  cairo_pattern_t* body = cairo_pattern_create_linear(c - skirt, c - skirt, c + skirt, c + skirt);
  AddStop(body, 0.0, Mix(kRed, kRedLight, 0.3));
  AddStop(body, 0.5, Mix(kRed, kRedDark, 0.35));
  AddStop(body, 1.0, Scale(kRedDark, 0.55));
  cairo_set_source(cr, body);
  CirclePath(cr, c, c, skirt);
  cairo_fill(cr);
  cairo_pattern_destroy(body);

  // Ridges: each face is lit according to how it faces the light from the upper left.
  constexpr int kRidges = 36;
  const double step = 360.0 / kRidges;
  cairo_save(cr);
  CirclePath(cr, c, c, skirt - 0.3);
  cairo_clip(cr);
  cairo_set_line_width(cr, 0.9);
  for (int k = 0; k < kRidges; ++k) {
    const double a = angle + k * step;
    double dx, dy;
    Direction(a, dx, dy);
    // Light comes from the upper left: (-0.6, -0.8).
    const double facing = -0.6 * dx - 0.8 * dy;
    double ex, ey;
    Direction(a + step * 0.5, ex, ey);
    SetColour(cr, kBlack, 0.45);
    cairo_move_to(cr, c + dx * (cap - 1.0), c + dy * (cap - 1.0));
    cairo_line_to(cr, c + dx * skirt, c + dy * skirt);
    cairo_stroke(cr);
    SetColour(cr, kWhite, 0.10 + 0.18 * std::max(0.0, facing));
    cairo_move_to(cr, c + ex * (cap - 1.0), c + ey * (cap - 1.0));
    cairo_line_to(cr, c + ex * skirt, c + ey * skirt);
    cairo_stroke(cr);
  }
  cairo_restore(cr);

  // Darken the skirt's lower right, brighten its upper left: the cone's shading.
  cairo_pattern_t* shade = cairo_pattern_create_linear(c - skirt * 0.7, c - skirt * 0.7,
                                                       c + skirt * 0.7, c + skirt * 0.7);
  AddStop(shade, 0.0, kWhite, 0.18);
  AddStop(shade, 0.45, kWhite, 0.0);
  AddStop(shade, 0.55, kBlack, 0.0);
  AddStop(shade, 1.0, kBlack, 0.45);
  cairo_set_source(cr, shade);
  CirclePath(cr, c, c, skirt);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);

  // Outer edge.
  cairo_set_line_width(cr, 0.7);
  SetColour(cr, kBlack, 0.55);
  CirclePath(cr, c, c, skirt - 0.35);
  cairo_stroke(cr);
}

// The slightly domed top with its bevelled rim, turning marks and a soft highlight.
void PaintCap(cairo_t* cr, double c, double cap) {
  // Shadow cast by the cap onto the skirt.
  cairo_pattern_t* drop =
      cairo_pattern_create_radial(c + 0.8, c + 1.6, cap - 1.0, c + 0.8, c + 1.6, cap + 2.5);
  AddStop(drop, 0.0, kBlack, 0.45);
  AddStop(drop, 1.0, kBlack, 0.0);
  cairo_set_source(cr, drop);
  CirclePath(cr, c + 0.8, c + 1.6, cap + 2.5);
  cairo_fill(cr);
  cairo_pattern_destroy(drop);

  cairo_pattern_t* dome = cairo_pattern_create_radial(c - 8.0, c - 10.0, 1.0, c, c, cap + 3.0);
  AddStop(dome, 0.0, kRedLight);
  AddStop(dome, 0.45, kRed);
  AddStop(dome, 1.0, kRedDark);
  cairo_set_source(cr, dome);
  CirclePath(cr, c, c, cap);
  cairo_fill(cr);
  cairo_pattern_destroy(dome);

  cairo_save(cr);
  CirclePath(cr, c, c, cap - 1.0);
  cairo_clip(cr);
  PaintTurningMarks(cr, c, c, cap, 0x5eed1u, 0.06);
  cairo_restore(cr);

  // Bevel: a bright rim at the upper left, a dark one at the lower right.
  cairo_pattern_t* rim = cairo_pattern_create_linear(c - cap, c - cap, c + cap, c + cap);
  AddStop(rim, 0.0, Mix(kRedLight, kWhite, 0.45), 0.95);
  AddStop(rim, 0.5, kRed, 0.4);
  AddStop(rim, 1.0, Scale(kRedDark, 0.4), 0.95);
  cairo_set_source(cr, rim);
  cairo_set_line_width(cr, 1.3);
  CirclePath(cr, c, c, cap - 0.65);
  cairo_stroke(cr);
  cairo_pattern_destroy(rim);

  // Soft reflection of the light on the dome.
  cairo_save(cr);
  cairo_translate(cr, c - 7.5, c - 10.0);
  cairo_rotate(cr, Radians(-35.0));
  cairo_scale(cr, 1.0, 0.55);
  cairo_pattern_t* glare = cairo_pattern_create_radial(0.0, 0.0, 0.0, 0.0, 0.0, 13.0);
  AddStop(glare, 0.0, kWhite, 0.42);
  AddStop(glare, 1.0, kWhite, 0.0);
  cairo_set_source(cr, glare);
  CirclePath(cr, 0.0, 0.0, 13.0);
  cairo_fill(cr);
  cairo_pattern_destroy(glare);
  cairo_restore(cr);
}

void PaintPointer(cairo_t* cr, double c, double cap, double angle) {
  double dx, dy;
  Direction(angle, dx, dy);
  const double inner = 3.5;
  const double outer = cap - 5.0;
  const double dot = 3.2;
  // A faint light edge below the printed line, as if the line were slightly engraved.
  for (int pass = 0; pass < 2; ++pass) {
    const double ox = pass == 0 ? 0.35 : 0.0;
    const double oy = pass == 0 ? 0.55 : 0.0;
    if (pass == 0)
      SetColour(cr, kRedLight, 0.45);
    else
      SetColour(cr, kBlack);
    cairo_set_line_width(cr, 2.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, c + dx * inner + ox, c + dy * inner + oy);
    cairo_line_to(cr, c + dx * outer + ox, c + dy * outer + oy);
    cairo_stroke(cr);
    CirclePath(cr, c + dx * outer + ox, c + dy * outer + oy, dot);
    cairo_fill(cr);
  }
}

}  // namespace

void PaintKnob(cairo_t* cr, double size, double angleDegrees) {
  const double c = size / 2.0;
  const double skirt = 34.0;
  const double cap = 26.5;
  cairo_save(cr);
  PaintShadow(cr, c, skirt);
  PaintSkirt(cr, c, skirt, cap, angleDegrees);
  PaintCap(cr, c, cap);
  PaintPointer(cr, c, cap, angleDegrees);
  cairo_restore(cr);
}

cairo_surface_t* MakeKnobStrip(const double* angles, int frames) {
  const int side = static_cast<int>(kKnobSize * kScale);
  cairo_surface_t* strip = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side * frames);
  cairo_t* cr = cairo_create(strip);
  cairo_scale(cr, kScale, kScale);
  for (int i = 0; i < frames; ++i) {
    cairo_save(cr);
    cairo_translate(cr, 0.0, kKnobSize * i);
    cairo_rectangle(cr, 0.0, 0.0, kKnobSize, kKnobSize);
    cairo_clip(cr);
    PaintKnob(cr, kKnobSize, angles[i]);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(strip);
  return strip;
}

}  // namespace artwork
