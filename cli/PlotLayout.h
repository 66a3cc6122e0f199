// Where `grindl plot` puts things: the panels' pixel rectangles for a picture size, the data
// ranges and colours of each figure. Header only, so tests can find a data point's pixel in a
// written picture.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

struct PlotColor {
  double r, g, b;
};

struct PlotAxis {
  double min = 0.0, max = 1.0;
  bool logarithmic = false;
  std::string label;
  std::vector<double> ticks;          // where grid lines and numbers go
  std::vector<std::string> tickText;  // the numbers shown, one per tick
};

// One chart area. left/top/right/bottom are the pixel edges of the data area.
struct PlotPanel {
  double left, top, right, bottom;
  PlotAxis x, y;
  int headingLines = 1;  // lines the heading above the data area may take

  double ToX(double value) const {
    const double t = x.logarithmic ? std::log(value / x.min) / std::log(x.max / x.min)
                                   : (value - x.min) / (x.max - x.min);
    return left + t * (right - left);
  }
  double ToY(double value) const {
    const double t = y.logarithmic ? std::log(value / y.min) / std::log(y.max / y.min)
                                   : (value - y.min) / (y.max - y.min);
    return bottom - t * (bottom - top);
  }
};

namespace plot_layout {

inline constexpr double kLeftMargin = 86.0;
// The smallest text drawn, in pixels: where text would have to be smaller to fit, the panels
// give up room instead.
inline constexpr double kMinTextPx = 11.0;
// The legend column right of the panels: this wide, but never more than this share of a narrow
// picture, nor narrower than the legends' longest lines need at kMinTextPx.
inline constexpr double kLegendColumn = 270.0;
inline constexpr double kLegendColumnShare = 0.32;
inline constexpr double kMinLegendColumn = 236.0;
// A legend may run this far below its panel, into the gap beside the axis' numbers and label.
inline constexpr double kLegendBelowPanel = 40.0;
// Panels narrower than this give their headings two lines, each this high.
inline constexpr double kOneLineHeadingWidth = 560.0;
inline constexpr double kHeadingLine = 17.0;
inline constexpr double kTopMargin = 64.0;
inline constexpr double kPanelGap = 86.0;
inline constexpr double kBottomMargin = 62.0;

inline constexpr int kDefaultWidth = 1100;
inline constexpr int kDefaultHeight = 640;

// `curves`: input after Drive and curve output.
inline constexpr double kCurveInputRange = 5.0;
inline constexpr double kCurveOutputRange = 1.0;
// `response`: 20 Hz to 20 kHz; the output section (top) and pre-tone filter (bottom) in dB.
inline constexpr double kResponseMinHz = 20.0, kResponseMaxHz = 20000.0;
inline constexpr double kToneStackMinDb = -40.0, kToneStackMaxDb = 20.0;
inline constexpr double kPreToneMinDb = -20.0, kPreToneMaxDb = 40.0;
// `spectrum`: 0 Hz to half the rate, level relative to a full-scale sine.
inline constexpr double kSpectrumMinDb = -140.0, kSpectrumMaxDb = 0.0;

// The seven clip curves, in the order TAVIK, BORGUL, HALVERDUN, MOSSEL negative side, MOSSEL
// positive side, KREVO negative side, KREVO positive side.
inline constexpr PlotColor kCurveColors[7] = {
    {0.00, 0.45, 0.70}, {0.84, 0.37, 0.00}, {0.00, 0.62, 0.45}, {0.80, 0.47, 0.65},
    {0.45, 0.20, 0.55}, {0.90, 0.62, 0.00}, {0.35, 0.70, 0.90},
};
// Series of the response figure, in the order the settings are listed.
inline constexpr PlotColor kSettingColors[6] = {
    {0.10, 0.10, 0.10}, {0.00, 0.45, 0.70}, {0.84, 0.37, 0.00},
    {0.00, 0.62, 0.45}, {0.80, 0.47, 0.65}, {0.90, 0.62, 0.00},
};
inline constexpr PlotColor kHarmonicColor{0.00, 0.45, 0.70};
inline constexpr PlotColor kAliasColor{0.85, 0.15, 0.10};

}  // namespace plot_layout

// The data area of panel `index` of `count` panels stacked top to bottom in a width x height
// picture. The legend column sits to the right of every panel; a narrow panel leaves room above
// it for a heading of two lines.
inline PlotPanel PanelArea(int width, int height, int index, int count) {
  using namespace plot_layout;
  PlotPanel panel{};
  panel.left = kLeftMargin;
  const double column = std::clamp(std::round(kLegendColumnShare * width), kMinLegendColumn,
                                   kLegendColumn);
  panel.right = width - column;
  panel.headingLines = panel.right - panel.left < kOneLineHeadingWidth ? 2 : 1;
  const double extra = (panel.headingLines - 1) * kHeadingLine;
  const double usable =
      height - kTopMargin - kBottomMargin - kPanelGap * (count - 1) - extra * count;
  const double each = usable / count;
  panel.top = kTopMargin + extra + index * (each + kPanelGap + extra);
  panel.bottom = panel.top + each;
  return panel;
}
