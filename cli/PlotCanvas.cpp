#include "cli/PlotCanvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdio>

#include "cli/Commands.h"
#include "cli/FileUtil.h"
#include "resources/EmbeddedResources.h"

namespace {

const PlotColor kInk{0.12, 0.12, 0.12};
// Pixels kept clear at the picture's right edge, by the legend and by the title.
constexpr double kEdge = 8.0;
constexpr double kTitleEdge = 24.0;
const PlotColor kGrid{0.86, 0.86, 0.86};

PaintColor Paint(PlotColor c) {
  return {c.r, c.g, c.b, 1.0};
}

std::string Trimmed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

PlotCanvas::PlotCanvas(int width, int height)
    : mWidth(width), mHeight(height), mPicture(MakePicture(width, height, true)) {
  if (!mPicture)
    throw CommandError("cannot create a " + std::to_string(width) + "x" + std::to_string(height) +
                       " picture");
  if (const EmbeddedResource* font = FindEmbeddedResource("\"ROBOTO-REGULAR.TTF\"", "TTF"))
    mFont = MakeFont(font->bytes);
  mPainter = std::make_unique<Painter>(*mPicture);
  mPainter->Clear(Paint({1.0, 1.0, 1.0}));
}

double PlotCanvas::Advance(const std::string& text, double size) {
  mPainter->SetFont(mFont.get(), size);
  return mPainter->MeasureText(text).advance;
}

void PlotCanvas::Title(const std::string& text) {
  // Kept clear of the right edge by a margin like the left one's gap to the page.
  Text(plot_layout::kLeftMargin, 36.0, text, 21.0, 0.0, kInk,
       mWidth - plot_layout::kLeftMargin - kTitleEdge);
}

void PlotCanvas::Text(double x, double y, const std::string& text, double size, double align,
                      PlotColor color, double maxWidth) {
  double advance = Advance(text, size);
  // Glyph advances are rounded to whole pixels, so they shrink less than the size: a few steps.
  // Never below the smallest legible size: the layout leaves text room enough at that size.
  for (int step = 0;
       step < 8 && advance > maxWidth && maxWidth > 0.0 && size > plot_layout::kMinTextPx; ++step) {
    size = std::max(plot_layout::kMinTextPx, size * 0.98 * maxWidth / advance);
    advance = Advance(text, size);
  }
  mPainter->ShowText(text, x - align * advance, y, Paint(color));
}

void PlotCanvas::Axes(const PlotPanel& panel, const std::string& heading) {
  Painter& p = *mPainter;
  for (double t : panel.x.ticks) {
    const double px = std::round(panel.ToX(t)) + 0.5;
    p.MoveTo(px, panel.top);
    p.LineTo(px, panel.bottom);
  }
  for (double t : panel.y.ticks) {
    const double py = std::round(panel.ToY(t)) + 0.5;
    p.MoveTo(panel.left, py);
    p.LineTo(panel.right, py);
  }
  p.Stroke(Paint(kGrid), 1.0);
  p.AddRectangle(std::round(panel.left) + 0.5, std::round(panel.top) + 0.5,
                 std::round(panel.right - panel.left), std::round(panel.bottom - panel.top));
  p.Stroke(Paint(kInk), 1.0);
  for (std::size_t i = 0; i < panel.x.ticks.size(); ++i)
    Text(panel.ToX(panel.x.ticks[i]), panel.bottom + 20.0, panel.x.tickText[i], 13.0, 0.5);
  for (std::size_t i = 0; i < panel.y.ticks.size(); ++i)
    Text(panel.left - 8.0, panel.ToY(panel.y.ticks[i]) + 4.5, panel.y.tickText[i], 13.0, 1.0);
  const double width = panel.right - panel.left, height = panel.bottom - panel.top;
  Text(0.5 * (panel.left + panel.right), panel.bottom + 42.0, panel.x.label, 14.0, 0.5, kInk,
       width);
  if (!heading.empty()) Heading(panel, heading);
  // The y label, turned a quarter to read upwards.
  p.Save();
  p.Translate(22.0, 0.5 * (panel.top + panel.bottom));
  p.Rotate(-std::numbers::pi / 2.0);
  Text(0.0, 0.0, panel.y.label, 14.0, 0.5, kInk, height);
  p.Restore();
}

void PlotCanvas::Heading(const PlotPanel& panel, const std::string& heading) {
  constexpr double kSize = 15.0;
  const double width = panel.right - panel.left;
  const auto advance = [this](const std::string& text) { return Advance(text, kSize); };
  // Where it fits on one line or there is only one, one line; else broken at the last space
  // that leaves the first line within the panel's width.
  size_t split = std::string::npos;
  if (panel.headingLines > 1 && advance(heading) > width)
    for (size_t at = heading.find(' '); at != std::string::npos; at = heading.find(' ', at + 1)) {
      if (advance(heading.substr(0, at)) > width) break;
      split = at;
    }
  if (split == std::string::npos) {
    Text(panel.left, panel.top - 9.0, heading, kSize, 0.0, kInk, width);
    return;
  }
  Text(panel.left, panel.top - 9.0 - plot_layout::kHeadingLine, heading.substr(0, split), kSize,
       0.0, kInk, width);
  Text(panel.left, panel.top - 9.0, heading.substr(split + 1), kSize, 0.0, kInk, width);
}

void PlotCanvas::Line(const PlotPanel& panel, const PlotSeries& series) {
  Painter& p = *mPainter;
  p.Save();
  p.AddRectangle(panel.left, panel.top, panel.right - panel.left, panel.bottom - panel.top);
  p.Clip();
  bool started = false;
  for (std::size_t i = 0; i < series.x.size(); ++i) {
    const double px = panel.ToX(series.x[i]);
    // Keep far-off values finite so the painter draws the part inside the panel.
    const double py = std::clamp(panel.ToY(series.y[i]), panel.top - 1000.0, panel.bottom + 1000.0);
    if (!std::isfinite(px) || !std::isfinite(py)) {
      started = false;
      continue;
    }
    if (started)
      p.LineTo(px, py);
    else
      p.MoveTo(px, py);
    started = true;
  }
  p.Stroke(Paint(series.color), series.lineWidth, true);
  p.Restore();
}

void PlotCanvas::Stem(const PlotPanel& panel, double x, double y, PlotColor color, double lineWidth,
                      double dotRadius) {
  Painter& p = *mPainter;
  const double px = std::round(panel.ToX(x)) + 0.5;
  const double py = std::clamp(panel.ToY(y), panel.top, panel.bottom);
  p.MoveTo(px, panel.bottom);
  p.LineTo(px, py);
  p.Stroke(Paint(color), lineWidth);
  if (dotRadius > 0.0) {
    p.Arc(px, py, dotRadius, 0.0, 2.0 * std::numbers::pi);
    p.Fill(Paint(color));
  }
}

void PlotCanvas::Legend(const PlotPanel& panel,
                        const std::vector<std::pair<std::string, PlotColor>>& rows,
                        const std::vector<std::string>& notes) {
  constexpr double kRowStep = 24.0, kNoteStep = 19.0, kNotesGap = 8.0;
  // Everything at full size takes this much height; a short panel gets it all smaller, the
  // spacing down to a little more than the text and the text down to the smallest legible size.
  const double full = 14.0 + kRowStep * static_cast<double>(rows.size()) +
                      (notes.empty() ? 0.0 : kNotesGap + kNoteStep * static_cast<double>(notes.size()));
  const double scale =
      std::min(1.0, (panel.bottom - panel.top + plot_layout::kLegendBelowPanel) / full);
  const double textScale = std::max(scale, plot_layout::kMinTextPx / 13.0);
  const double column = mWidth - kEdge;
  // All labels at one size, and all notes at one size: the largest at which every one fits.
  const auto fitted = [this](const std::vector<std::string>& texts, double size, double width) {
    for (const std::string& text : texts) {
      for (int step = 0; step < 8 && size > plot_layout::kMinTextPx; ++step) {
        const double advance = Advance(text, size);
        if (advance <= width) break;
        size = std::max(plot_layout::kMinTextPx, size * 0.98 * width / advance);
      }
    }
    return size;
  };
  std::vector<std::string> labels;
  for (const auto& row : rows) labels.push_back(row.first);
  const double labelSize = fitted(labels, 14.0 * textScale, column - (panel.right + 46.0));
  const double noteSize = fitted(notes, 13.0 * textScale, column - (panel.right + 18.0));
  const double rowStep = std::max(kRowStep * scale, 1.15 * labelSize);
  const double noteStep = std::max(kNoteStep * scale, 1.15 * noteSize);
  double y = panel.top + labelSize;
  for (const auto& [label, color] : rows) {
    mPainter->MoveTo(panel.right + 18.0, y - 5.0 * textScale);
    mPainter->LineTo(panel.right + 40.0, y - 5.0 * textScale);
    mPainter->Stroke(Paint(color), 4.0 * textScale);
    Text(panel.right + 46.0, y, label, labelSize);
    y += rowStep;
  }
  y += kNotesGap * scale;
  for (const std::string& line : notes) {
    Text(panel.right + 18.0, y, line, noteSize);
    y += noteStep;
  }
}

void PlotCanvas::WritePng(const std::string& path) {
  mPainter.reset();  // every stroke finished in the picture
  CheckPngDestination(path);
  const std::string temp = TempPathBeside(path);
  if (!WritePicturePng(*mPicture, temp)) {
    DiscardTempFile(temp);
    throw CommandError("cannot write '" + path + "'");
  }
  CommitTempFile(temp, path);
}

PlotAxis FrequencyAxis(double minHz, double maxHz) {
  PlotAxis axis{minHz, maxHz, true, "frequency (Hz)", {}, {}};
  for (double decade = 10.0; decade <= maxHz; decade *= 10.0) {
    for (double m : {1.0, 2.0, 5.0}) {
      const double f = m * decade;
      if (f < minHz || f > maxHz) continue;
      axis.ticks.push_back(f);
      axis.tickText.push_back(f >= 1000.0 ? Trimmed(f / 1000.0) + "k" : Trimmed(f));
    }
  }
  return axis;
}

PlotAxis LinearAxis(double min, double max, double step, const std::string& label,
                    const std::string& unit) {
  PlotAxis axis{min, max, false, label, {}, {}};
  const int count = static_cast<int>(std::floor((max - min) / step + 1e-9));
  for (int i = 0; i <= count; ++i) {
    const double v = min + i * step;
    axis.ticks.push_back(v);
    axis.tickText.push_back(Trimmed(std::fabs(v) < 1e-12 ? 0.0 : v) + unit);
  }
  return axis;
}
