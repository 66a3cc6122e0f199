// Shading: small drawing helpers shared by the painters (colours, circles, gradients, textures,
// spaced text). All coordinates are logical pixels in the cairo context's user space.
#pragma once

#include <cairo.h>

#include <cstdint>

namespace artwork {

struct Rgb {
  double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t);  // t = 0 gives a, t = 1 gives b
Rgb Scale(Rgb c, double k);       // every channel times k, limited to 0..1

void SetColour(cairo_t* cr, Rgb c, double alpha = 1.0);
void AddStop(cairo_pattern_t* p, double offset, Rgb c, double alpha = 1.0);
void CirclePath(cairo_t* cr, double x, double y, double r);
void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r);

// Deterministic pseudo-random numbers (xorshift32), so every run draws the same texture.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
  double Next();  // uniform in [0, 1)
 private:
  std::uint32_t state_;
};

// Paints, through the current clip, a grain of light and dark specks over the area
// x, y, w, h at the pictures' pixel resolution. strength is the largest alpha of a speck.
void PaintGrain(cairo_t* cr, double x, double y, double w, double h, std::uint32_t seed,
                double strength);

// Paints, through the current clip, horizontal brush streaks over x, y, w, h.
void PaintBrushStreaks(cairo_t* cr, double x, double y, double w, double h, std::uint32_t seed,
                       double strength);

// Paints, through the current clip, fine concentric turning marks around cx, cy up to radius r.
void PaintTurningMarks(cairo_t* cr, double cx, double cy, double r, std::uint32_t seed,
                       double strength);

enum class Align { Left, Centre, Right };

// Width of text with tracking (extra logical pixels after every glyph but the last).
double TextWidth(cairo_t* cr, const char* text, double tracking);

// Fills text with the current source, the baseline at y and aligned on x.
void DrawText(cairo_t* cr, const char* text, double x, double y, Align align,
              double tracking = 0.0);

}  // namespace artwork
