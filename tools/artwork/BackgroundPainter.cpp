/*
 * Paints the pedal panel into a new cairo image, working in logical panel units that one scale
 * call turns into pixels. MakeBackground runs the painters from back to front: enclosure, plate
 * with its screws, then the print, so each covers what lies below it. All of them share one cairo
 * context, and painters that clip restore it before they return. Positions come from the panel
 * layout and a few constants here, so the print follows the controls when the layout moves.
 */
#include "BackgroundPainter.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "FontFaces.h"
#include "PanelLayout.h"
#include "Shading.h"

namespace artwork {
namespace {

constexpr Rgb kInk{1.0, 0.33, 0.10};  // orange-red print
constexpr Rgb kBlack{0.0, 0.0, 0.0};
constexpr Rgb kWhite{1.0, 1.0, 1.0};
constexpr Rgb kCoatTop{0.165, 0.165, 0.175};
constexpr Rgb kCoatBottom{0.095, 0.095, 0.105};
constexpr Rgb kPlateLight{0.74, 0.75, 0.77};
constexpr Rgb kPlateDark{0.50, 0.51, 0.53};

// Corner radius of the whole panel. The edge lines and the plate derive their own radii from it,
// so their curves follow the outline.
constexpr double kCorner = 18.0;
constexpr double kPlateTop = 288.0;
constexpr double kPlateInset = 9.0;
// Left end of the legend column; the title's centre, the frame and the model list are all measured
// from it.
constexpr double kLegendLeft = 292.0;

void PaintEnclosure(cairo_t* cr) {
  RoundedRectPath(cr, 0.0, 0.0, kPanelWidth, kPanelHeight, kCorner);
  cairo_pattern_t* coat = cairo_pattern_create_linear(0.0, 0.0, 0.0, kPanelHeight);
  AddStop(coat, 0.0, kCoatTop);
  AddStop(coat, 1.0, kCoatBottom);
  cairo_set_source(cr, coat);
  // Filling with preserve keeps the outline as the current path, because the clip below uses it to
  // hold the grain inside the rounded corners.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(coat);
  cairo_save(cr);
  cairo_clip(cr);
  PaintGrain(cr, 0.0, 0.0, kPanelWidth, kPanelHeight, 0xc0a7u, 0.05);
  // A clip can only shrink, so restoring the saved state is what lets the edge strokes below draw
  // unclipped.
  cairo_restore(cr);

  // Rounded edge of the folded metal: light along the top and left, dark along the bottom and
  // right.
  cairo_pattern_t* edge = cairo_pattern_create_linear(0.0, 0.0, kPanelWidth * 0.3, kPanelHeight);
  AddStop(edge, 0.0, kWhite, 0.30);
  AddStop(edge, 0.5, kWhite, 0.06);
  AddStop(edge, 1.0, kBlack, 0.5);
  cairo_set_source(cr, edge);
  cairo_set_line_width(cr, 2.0);
  // A stroke straddles its path. Insetting by half the line width puts its outer side exactly on
  // the panel edge, and the radius shrinks by the same amount (18 - 1 = 17) to keep the corners
  // concentric.
  RoundedRectPath(cr, 1.0, 1.0, kPanelWidth - 2.0, kPanelHeight - 2.0, kCorner - 1.0);
  cairo_stroke(cr);
  cairo_pattern_destroy(edge);
  SetColour(cr, kBlack, 0.7);
  cairo_set_line_width(cr, 0.6);
  RoundedRectPath(cr, 0.3, 0.3, kPanelWidth - 0.6, kPanelHeight - 0.6, kCorner - 0.3);
  cairo_stroke(cr);
}

// Draws one screw centred on x, y. slotDegrees turns the slot clockwise from horizontal, since y
// grows downwards.
void PaintScrew(cairo_t* cr, double x, double y, double slotDegrees) {
  cairo_pattern_t* shadow =
      cairo_pattern_create_radial(x + 0.4, y + 0.8, 2.8, x + 0.4, y + 0.8, 5.0);
  AddStop(shadow, 0.0, kBlack, 0.5);
  AddStop(shadow, 1.0, kBlack, 0.0);
  cairo_set_source(cr, shadow);
  CirclePath(cr, x + 0.4, y + 0.8, 5.0);
  cairo_fill(cr);
  cairo_pattern_destroy(shadow);

  // The bright spot sits up and to the left of the centre. The gradient ends at radius 4.2 but the
  // disc at 3.6, so the rim stays a little lighter than the last stop.
  cairo_pattern_t* head = cairo_pattern_create_radial(x - 1.2, y - 1.4, 0.3, x, y, 4.2);
  AddStop(head, 0.0, {0.95, 0.95, 0.96});
  AddStop(head, 0.6, {0.62, 0.63, 0.65});
  AddStop(head, 1.0, {0.30, 0.30, 0.32});
  cairo_set_source(cr, head);
  CirclePath(cr, x, y, 3.6);
  cairo_fill(cr);
  cairo_pattern_destroy(head);

  const double a = slotDegrees * std::numbers::pi / 180.0;
  // Half the slot's length along each axis: at 35 degrees dx is about 2.13 and dy about 1.49.
  const double dx = std::cos(a) * 2.6;
  const double dy = std::sin(a) * 2.6;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_width(cr, 0.9);
  // The light line goes first, shifted down and right; the dark slot then covers most of it and
  // leaves a bright lower lip.
  SetColour(cr, kWhite, 0.5);
  cairo_move_to(cr, x - dx + 0.25, y - dy + 0.35);
  cairo_line_to(cr, x + dx + 0.25, y + dy + 0.35);
  cairo_stroke(cr);
  SetColour(cr, {0.12, 0.12, 0.13});
  cairo_move_to(cr, x - dx, y - dy);
  cairo_line_to(cr, x + dx, y + dy);
  cairo_stroke(cr);
}

// The lighter brushed plate at the bottom, set into the enclosure, on which the footswitch stands.
void PaintPlate(cairo_t* cr) {
  const double x = kPlateInset;
  const double y = kPlateTop;
  const double w = kPanelWidth - 2.0 * kPlateInset;
  // Leaves the same margin of 9 below the plate as at its sides.
  const double h = kPanelHeight - kPlateTop - kPlateInset;
  // 18 - 9 + 2 = 11, slightly rounder than a curve concentric with the panel's corner would be.
  const double r = kCorner - kPlateInset + 2.0;

  // Recess around the plate.
  SetColour(cr, kBlack, 0.55);
  RoundedRectPath(cr, x - 1.2, y - 1.2, w + 2.4, h + 2.4, r + 1.2);
  cairo_fill(cr);

  RoundedRectPath(cr, x, y, w, h, r);
  cairo_pattern_t* metal = cairo_pattern_create_linear(0.0, y, 0.0, y + h);
  AddStop(metal, 0.0, kPlateLight);
  AddStop(metal, 0.55, Mix(kPlateLight, kPlateDark, 0.45));
  AddStop(metal, 1.0, kPlateDark);
  cairo_set_source(cr, metal);
  // The plate's outline is kept here too, as the clip for the streaks and the sheen.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(metal);
  cairo_save(cr);
  cairo_clip(cr);
  PaintBrushStreaks(cr, x, y, w, h, 0xb125u, 0.10);
  // A broad sheen across the brushed surface.
  cairo_pattern_t* sheen = cairo_pattern_create_linear(x, 0.0, x + w, 0.0);
  AddStop(sheen, 0.0, kWhite, 0.0);
  AddStop(sheen, 0.3, kWhite, 0.16);
  AddStop(sheen, 0.55, kWhite, 0.0);
  AddStop(sheen, 0.8, kWhite, 0.08);
  AddStop(sheen, 1.0, kWhite, 0.0);
  cairo_set_source(cr, sheen);
  // Paint covers everything the clip allows, so without the clip the sheen would spread over the
  // whole panel.
  cairo_paint(cr);
  cairo_pattern_destroy(sheen);
  cairo_restore(cr);

  // Bevel: bright top edge, dark bottom edge.
  cairo_pattern_t* bevel = cairo_pattern_create_linear(0.0, y, 0.0, y + h);
  AddStop(bevel, 0.0, kWhite, 0.85);
  AddStop(bevel, 0.08, kWhite, 0.1);
  AddStop(bevel, 0.9, kBlack, 0.1);
  AddStop(bevel, 1.0, kBlack, 0.6);
  cairo_set_source(cr, bevel);
  cairo_set_line_width(cr, 1.0);
  RoundedRectPath(cr, x + 0.5, y + 0.5, w - 1.0, h - 1.0, r - 0.5);
  cairo_stroke(cr);
  cairo_pattern_destroy(bevel);

  PaintScrew(cr, x + 9.0, y + 9.0, 35.0);
  PaintScrew(cr, x + w - 9.0, y + 9.0, 110.0);
  PaintScrew(cr, x + 9.0, y + h - 9.0, 160.0);
  PaintScrew(cr, x + w - 9.0, y + h - 9.0, 70.0);
}

// Print with a faint dark halo beneath, as ink on a slightly glossy coat looks.
void PrintText(cairo_t* cr, Face face, double size, const char* text, double x, double y,
               Align align, double tracking, Rgb ink) {
  // The font stays selected in the context, so one selection serves both passes. The halo has to
  // be drawn first or it would darken the ink.
  SelectFont(cr, face, size);
  SetColour(cr, kBlack, 0.45);
  DrawText(cr, text, x + 0.3, y + 0.5, align, tracking);
  SetColour(cr, ink);
  DrawText(cr, text, x, y, align, tracking);
}

void PrintControlLabels(cairo_t* cr) {
  for (const ControlRect& knob : kKnobs) {
    // The baseline lies 17 units under the knob's rectangle, which keeps the label clear of the
    // area where the knob's frames are drawn.
    PrintText(cr, Face::CondensedBold, 11.5, knob.label, knob.CentreX(), knob.Bottom() + 17.0,
              Align::Centre, 1.2, kInk);
  }
}

// The selector's numbers, each in the direction its pointer takes for that model.
void PrintModelNumbers(cairo_t* cr) {
  const double radius = 52.5;
  // Selected before the loop because the extents below are measured with the context's current
  // font.
  SelectFont(cr, Face::CondensedBold, 11.0);
  for (int i = 0; i < kModelFrames; ++i) {
    // The angle counts clockwise from straight up, hence sine for x and minus cosine for y: 0
    // degrees lands 52.5 above the centre, 90 degrees 52.5 to its right.
    const double a = ModelAngle(i) * std::numbers::pi / 180.0;
    const double x = kModel.CentreX() + radius * std::sin(a);
    const double y = kModel.CentreY() - radius * std::cos(a);
    // One character only, so this holds for at most nine models; i = 0 gives "1" and i = 4 gives
    // "5".
    char digit[2] = {static_cast<char>('1' + i), '\0'};
    cairo_text_extents_t e;
    cairo_text_extents(cr, digit, &e);
    // Text hangs on its baseline, so half the digit's height is added to centre it on the circle:
    // a digit 8 units high gets its baseline 4 below y.
    const double baseline = y + e.height / 2.0;
    SetColour(cr, kBlack, 0.45);
    DrawText(cr, digit, x + 0.3, baseline + 0.5, Align::Centre);
    SetColour(cr, kInk);
    DrawText(cr, digit, x, baseline, Align::Centre);
  }
}

void PrintLegend(cairo_t* cr) {
  const double centre = (kLegendLeft + kPanelWidth - 12.0) / 2.0;
  PrintText(cr, Face::Black, 36.0, "5re1", centre, 66.0, Align::Centre, 0.5, kInk);
  PrintText(cr, Face::CondensedBold, 10.0, "DRIVE PEDAL", centre, 82.0, Align::Centre, 2.2, kInk);

  // A thin frame around the model list.
  const double boxLeft = kLegendLeft + 2.0;
  // Puts the frame's right side 11 units from the panel's edge, whatever the panel's width.
  const double boxWidth = kPanelWidth - 11.0 - boxLeft;
  SetColour(cr, kInk, 0.9);
  cairo_set_line_width(cr, 0.9);
  RoundedRectPath(cr, boxLeft, 102.0, boxWidth, 120.0, 5.0);
  cairo_stroke(cr);

  for (int i = 0; i < kModelFrames; ++i) {
    char line[32];
    // Cuts a line off after 31 characters. kModelNames needs an entry for each of the kModelFrames
    // models.
    std::snprintf(line, sizeof line, "%d - %s", i + 1, kModelNames[i]);
    // Baselines run 123, 145, 167, 189, 211 for five models. A sixth would fall at 233, below the
    // frame, which ends at 222.
    PrintText(cr, Face::CondensedBold, 10.5, line, kLegendLeft + 13.0, 123.0 + 22.0 * i,
              Align::Left, 0.9, kInk);
  }
}

void PrintNames(cairo_t* cr) {
  // 13 units above the plate's lower edge. The 22-unit side insets below keep the names clear of
  // the corner screws, whose centres are 9 units in.
  const double baseline = kPanelHeight - kPlateInset - 13.0;
  PrintText(cr, Face::Bold, 15.0, "Quarnel", kPlateInset + 22.0, baseline, Align::Left, 0.3,
            {0.16, 0.16, 0.17});
  PrintText(cr, Face::Black, 20.0, "Grindl", kPanelWidth - kPlateInset - 22.0, baseline,
            Align::Right, 0.4, kInk);
}

}  // namespace

cairo_surface_t* MakeBackground() {
  const int w = static_cast<int>(kPanelWidth * kScale);
  const int h = static_cast<int>(kPanelHeight * kScale);
  // On failure cairo returns a surface in an error state, not null, and drawing on it does
  // nothing; a caller can tell only from the surface's status.
  cairo_surface_t* bg = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(bg);
  cairo_scale(cr, kScale, kScale);
  PaintEnclosure(cr);
  PaintPlate(cr);
  PrintControlLabels(cr);
  PrintModelNumbers(cr);
  PrintLegend(cr);
  PrintNames(cr);
  cairo_destroy(cr);
  // Completes pending drawing so that the pixels can be read directly from the surface.
  cairo_surface_flush(bg);
  return bg;
}

}  // namespace artwork
