/*
 * Draws a small picture of the pedal as a square icon of any requested size. MakeIcon maps a fixed
 * canvas onto the image, then paints the box with its stripe and plate, the panel's own knob
 * enlarged, and finally a lit lamp and the footswitch on the plate. Shapes are simpler than on the
 * panel and stops are set in canvas units, so every size shows the same picture.
 */
#include "IconPainter.h"

#include "KnobPainter.h"
#include "PanelLayout.h"
#include "Shading.h"

namespace artwork {
namespace {

// The icon is drawn on a 256-unit square and scaled to the size asked for.
constexpr double kCanvas = 256.0;

constexpr Rgb kBlack{0.0, 0.0, 0.0};
constexpr Rgb kWhite{1.0, 1.0, 1.0};
constexpr Rgb kInk{1.0, 0.33, 0.10};  // the panel's orange-red print
constexpr Rgb kCoatTop{0.20, 0.20, 0.21};
constexpr Rgb kCoatBottom{0.09, 0.09, 0.10};
constexpr Rgb kPlateLight{0.78, 0.79, 0.81};
constexpr Rgb kPlateDark{0.50, 0.51, 0.53};
constexpr Rgb kChromeLight{0.95, 0.96, 0.97};
constexpr Rgb kChromeDark{0.25, 0.26, 0.28};

// 36 + 184 + 36 = 256 centres the box across the canvas; 10 + 236 leaves 10 units free below it.
constexpr double kBoxLeft = 36.0;
constexpr double kBoxTop = 10.0;
constexpr double kBoxWidth = 184.0;
constexpr double kBoxHeight = 236.0;
constexpr double kPlateTop = 162.0;

void PaintEnclosure(cairo_t* cr) {
  // Drop shadow, then the coated box with a bright rim along the top and left.
  SetColour(cr, kBlack, 0.35);
  // Shifted right and down, the shadow ends at 251, still inside the canvas.
  RoundedRectPath(cr, kBoxLeft + 3.0, kBoxTop + 5.0, kBoxWidth, kBoxHeight, 24.0);
  cairo_fill(cr);

  cairo_pattern_t* coat = cairo_pattern_create_linear(0.0, kBoxTop, 0.0, kBoxTop + kBoxHeight);
  AddStop(coat, 0.0, kCoatTop);
  AddStop(coat, 1.0, kCoatBottom);
  cairo_set_source(cr, coat);
  RoundedRectPath(cr, kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight, 24.0);
  cairo_fill(cr);
  cairo_pattern_destroy(coat);

  cairo_pattern_t* rim = cairo_pattern_create_linear(kBoxLeft, kBoxTop, kBoxLeft + kBoxWidth * 0.4,
                                                     kBoxTop + kBoxHeight);
  AddStop(rim, 0.0, kWhite, 0.45);
  AddStop(rim, 0.5, kWhite, 0.08);
  AddStop(rim, 1.0, kBlack, 0.6);
  cairo_set_source(cr, rim);
  cairo_set_line_width(cr, 4.0);
  // Inset by half the 4-unit line, with the radius cut from 24 to 22, so the rim lies wholly on
  // the box.
  RoundedRectPath(cr, kBoxLeft + 2.0, kBoxTop + 2.0, kBoxWidth - 4.0, kBoxHeight - 4.0, 22.0);
  cairo_stroke(cr);
  cairo_pattern_destroy(rim);

  // Orange-red stripe under the knob, as the panel's print.
  SetColour(cr, kInk);
  // Spans 146 to 152, leaving a gap of 10 above the plate's top at 162.
  RoundedRectPath(cr, kBoxLeft + 26.0, 146.0, kBoxWidth - 52.0, 6.0, 3.0);
  cairo_fill(cr);

  // The lighter lower plate the footswitch stands on.
  cairo_pattern_t* plate = cairo_pattern_create_linear(0.0, kPlateTop, 0.0, kBoxTop + kBoxHeight);
  AddStop(plate, 0.0, kPlateLight);
  AddStop(plate, 1.0, kPlateDark);
  cairo_set_source(cr, plate);
  // The height works out as 10 + 236 - 162 - 12 = 72, so the plate keeps the same margin of 12
  // below as at its sides.
  RoundedRectPath(cr, kBoxLeft + 12.0, kPlateTop, kBoxWidth - 24.0,
                  kBoxTop + kBoxHeight - kPlateTop - 12.0, 12.0);
  cairo_fill(cr);
  cairo_pattern_destroy(plate);
}

void PaintLamp(cairo_t* cr, double x, double y) {
  // The glow is painted first; the housing of radius 11 covers its centre, and the lens of 8.5
  // leaves a dark ring 2.5 wide.
  cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 6.0, x, y, 22.0);
  cairo_pattern_add_color_stop_rgba(glow, 0.0, 1.0, 0.12, 0.06, 0.6);
  cairo_pattern_add_color_stop_rgba(glow, 1.0, 1.0, 0.10, 0.05, 0.0);
  cairo_set_source(cr, glow);
  CirclePath(cr, x, y, 22.0);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);

  SetColour(cr, kChromeDark);
  CirclePath(cr, x, y, 11.0);
  cairo_fill(cr);
  cairo_pattern_t* lens = cairo_pattern_create_radial(x - 2.5, y - 3.0, 0.5, x, y, 8.5);
  cairo_pattern_add_color_stop_rgb(lens, 0.0, 1.0, 0.88, 0.80);
  cairo_pattern_add_color_stop_rgb(lens, 0.35, 1.0, 0.30, 0.18);
  cairo_pattern_add_color_stop_rgb(lens, 1.0, 0.70, 0.03, 0.02);
  cairo_set_source(cr, lens);
  CirclePath(cr, x, y, 8.5);
  cairo_fill(cr);
  cairo_pattern_destroy(lens);
}

void PaintFootswitch(cairo_t* cr, double x, double y) {
  SetColour(cr, kBlack, 0.35);
  CirclePath(cr, x + 2.0, y + 4.0, 31.0);
  cairo_fill(cr);

  // Chrome ring, then the polished button lit from the upper left.
  cairo_pattern_t* ring = cairo_pattern_create_linear(x - 22.0, y - 31.0, x + 22.0, y + 31.0);
  AddStop(ring, 0.0, kChromeLight);
  AddStop(ring, 0.5, Mix(kChromeLight, kChromeDark, 0.5));
  AddStop(ring, 1.0, kChromeDark);
  cairo_set_source(cr, ring);
  CirclePath(cr, x, y, 31.0);
  cairo_fill(cr);
  cairo_pattern_destroy(ring);

  // Ends one unit outside the button's radius of 22, so its edge stays slightly lighter than the
  // darkest stop and stands out against the outline.
  cairo_pattern_t* button = cairo_pattern_create_radial(x - 7.0, y - 9.0, 2.0, x, y, 23.0);
  AddStop(button, 0.0, kWhite);
  AddStop(button, 0.5, Mix(kChromeLight, kChromeDark, 0.35));
  AddStop(button, 1.0, kChromeDark);
  cairo_set_source(cr, button);
  CirclePath(cr, x, y, 22.0);
  cairo_fill(cr);
  cairo_pattern_destroy(button);

  SetColour(cr, kBlack, 0.5);
  cairo_set_line_width(cr, 1.5);
  CirclePath(cr, x, y, 22.0);
  cairo_stroke(cr);
}

}  // namespace

cairo_surface_t* MakeIcon(int size) {
  cairo_surface_t* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(icon);
  // kCanvas is a double, so this does not truncate: size 32 gives a scale of 0.125. The size must
  // be positive, as a scale of zero puts the context into an error state.
  cairo_scale(cr, size / kCanvas, size / kCanvas);
  PaintEnclosure(cr);

  // The panel's knob, enlarged, turned well past noon.
  cairo_save(cr);
  // The three transforms act on the knob in reverse order: its centre moves to the origin, it
  // grows by 1.65 about that point, and it lands at (128, 80). Scaling without the centring step
  // would push it down and to the right.
  cairo_translate(cr, kCanvas / 2.0, 80.0);
  cairo_scale(cr, 1.65, 1.65);
  cairo_translate(cr, -kKnobSize / 2.0, -kKnobSize / 2.0);
  PaintKnob(cr, kKnobSize, 60.0);
  // Back to plain canvas units, which the lamp and footswitch positions below rely on.
  cairo_restore(cr);

  PaintLamp(cr, kBoxLeft + 40.0, 200.0);
  // Centred at x = 150, so the ring starts at 119, clear of the lamp's glow, which ends at 98.
  PaintFootswitch(cr, kCanvas / 2.0 + 22.0, 200.0);
  cairo_destroy(cr);
  // The surface outlives the context because it holds its own reference, which passes to the
  // caller to destroy.
  cairo_surface_flush(icon);
  return icon;
}

}  // namespace artwork
