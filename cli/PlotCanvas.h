// Line charts drawn through the graphics layer's painter for `grindl plot`: panels with axes, grid, labels, series and a
// legend, written as a PNG. The panel geometry is a pure function of the picture size, so a
// test can find any data point's pixel. Command-line thread only; allocates freely.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/PlotLayout.h"
#include "framework/graphics/Painter.h"

struct PlotSeries {
  std::string label;
  PlotColor color;
  std::vector<double> x, y;
  double lineWidth = 2.5;
};

class PlotCanvas {
 public:
  PlotCanvas(int width, int height);

  void Title(const std::string& text);
  // Frame, grid, tick numbers, axis labels and the panel's own heading.
  void Axes(const PlotPanel& panel, const std::string& heading);
  // The panel's heading above it, broken into two lines where it has them and needs them.
  void Heading(const PlotPanel& panel, const std::string& heading);
  // A polyline through the series' points, clipped to the panel.
  void Line(const PlotPanel& panel, const PlotSeries& series);
  // A vertical stem from the bottom of the panel up to value y at x, with a dot on top.
  void Stem(const PlotPanel& panel, double x, double y, PlotColor color, double lineWidth,
            double dotRadius);
  // Coloured swatches and labels in the column right of the panel, from its top, then lines of
  // notes; all of it made smaller where needed to stay beside the panel (down to
  // plot_layout::kLegendBelowPanel below it) and inside the picture, but never below
  // plot_layout::kMinTextPx.
  void Legend(const PlotPanel& panel, const std::vector<std::pair<std::string, PlotColor>>& rows,
              const std::vector<std::string>& notes = {});
  // Text at (x, y) in pixels; align 0 left, 0.5 centre, 1 right; y is the baseline. Text wider
  // than maxWidth is drawn smaller, to fit, down to plot_layout::kMinTextPx.
  void Text(double x, double y, const std::string& text, double size, double align = 0.0,
            PlotColor color = {0.1, 0.1, 0.1}, double maxWidth = 1e9);

  // Writes the picture to path whole or not at all; throws CommandError on failure. The last
  // call: nothing is drawn after it.
  void WritePng(const std::string& path);

 private:
  // Sets the font at `size` and measures `text`'s advance.
  double Advance(const std::string& text, double size);

  int mWidth, mHeight;
  std::shared_ptr<PaintPicture> mPicture;
  std::shared_ptr<PaintFont> mFont;  // nullptr: the system's sans-serif face
  std::unique_ptr<Painter> mPainter;
};

// Tick helpers: 20, 50, 100, 200, 500, 1k, 2k, 5k, 10k, 20k Hz; evenly spaced numbers.
PlotAxis FrequencyAxis(double minHz, double maxHz);
PlotAxis LinearAxis(double min, double max, double step, const std::string& label,
                    const std::string& unit = "");
