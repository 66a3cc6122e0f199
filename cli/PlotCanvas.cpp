#include "cli/PlotCanvas.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli/Commands.h"
#include "cli/FileUtil.h"
#include "framework/graphics/CairoDecoding.h"
#include "resources/EmbeddedResources.h"

namespace {

const PlotColor kInk{0.12, 0.12, 0.12};
// Pixels kept clear at the picture's right edge, by the legend and by the title.
constexpr double kEdge = 8.0;
constexpr double kTitleEdge = 24.0;
const PlotColor kGrid{0.86, 0.86, 0.86};

void SetColor(cairo_t* cr, PlotColor c) {
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

std::string Trimmed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

PlotCanvas::PlotCanvas(int width, int height) : mWidth(width), mHeight(height) {
  mSurface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height),
                 cairo_surface_destroy);
  if (cairo_surface_status(mSurface.get()) != CAIRO_STATUS_SUCCESS)
    throw CommandError("cannot create a " + std::to_string(width) + "x" + std::to_string(height) +
                       " picture");
  mCr.reset(cairo_create(mSurface.get()), cairo_destroy);
  if (const EmbeddedResource* font = FindEmbeddedResource("\"ROBOTO-REGULAR.TTF\"", "TTF"))
    mFont = MakeFontFace(font->bytes);
  if (mFont)
    cairo_set_font_face(mCr.get(), mFont.get());
  else
    cairo_select_font_face(mCr.get(), "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_source_rgb(mCr.get(), 1.0, 1.0, 1.0);
  cairo_paint(mCr.get());
}

void PlotCanvas::Title(const std::string& text) {
  // Kept clear of the right edge by a margin like the left one's gap to the page.
  Text(plot_layout::kLeftMargin, 36.0, text, 21.0, 0.0, kInk,
       mWidth - plot_layout::kLeftMargin - kTitleEdge);
}

void PlotCanvas::Text(double x, double y, const std::string& text, double size, double align,
                      PlotColor color, double maxWidth) {
  cairo_t* cr = mCr.get();
  cairo_set_font_size(cr, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  // Glyph advances are rounded to whole pixels, so they shrink less than the size: a few steps.
  // Never below the smallest legible size: the layout leaves text room enough at that size.
  for (int step = 0; step < 8 && extents.x_advance > maxWidth && maxWidth > 0.0 &&
                     size > plot_layout::kMinTextPx;
       ++step) {
    size = std::max(plot_layout::kMinTextPx, size * 0.98 * maxWidth / extents.x_advance);
    cairo_set_font_size(cr, size);
    cairo_text_extents(cr, text.c_str(), &extents);
  }
  SetColor(cr, color);
  cairo_move_to(cr, x - align * extents.x_advance, y);
  cairo_show_text(cr, text.c_str());
}

void PlotCanvas::Axes(const PlotPanel& panel, const std::string& heading) {
  cairo_t* cr = mCr.get();
  cairo_set_line_width(cr, 1.0);
  SetColor(cr, kGrid);
  for (double t : panel.x.ticks) {
    const double px = std::round(panel.ToX(t)) + 0.5;
    cairo_move_to(cr, px, panel.top);
    cairo_line_to(cr, px, panel.bottom);
  }
  for (double t : panel.y.ticks) {
    const double py = std::round(panel.ToY(t)) + 0.5;
    cairo_move_to(cr, panel.left, py);
    cairo_line_to(cr, panel.right, py);
  }
  cairo_stroke(cr);
  SetColor(cr, kInk);
  cairo_rectangle(cr, std::round(panel.left) + 0.5, std::round(panel.top) + 0.5,
                  std::round(panel.right - panel.left), std::round(panel.bottom - panel.top));
  cairo_stroke(cr);
  for (std::size_t i = 0; i < panel.x.ticks.size(); ++i)
    Text(panel.ToX(panel.x.ticks[i]), panel.bottom + 20.0, panel.x.tickText[i], 13.0, 0.5);
  for (std::size_t i = 0; i < panel.y.ticks.size(); ++i)
    Text(panel.left - 8.0, panel.ToY(panel.y.ticks[i]) + 4.5, panel.y.tickText[i], 13.0, 1.0);
  const double width = panel.right - panel.left, height = panel.bottom - panel.top;
  Text(0.5 * (panel.left + panel.right), panel.bottom + 42.0, panel.x.label, 14.0, 0.5, kInk,
       width);
  if (!heading.empty()) Heading(panel, heading);
  // The y label, turned a quarter to read upwards.
  cairo_save(cr);
  cairo_translate(cr, 22.0, 0.5 * (panel.top + panel.bottom));
  cairo_rotate(cr, -M_PI / 2.0);
  Text(0.0, 0.0, panel.y.label, 14.0, 0.5, kInk, height);
  cairo_restore(cr);
}

void PlotCanvas::Heading(const PlotPanel& panel, const std::string& heading) {
  constexpr double kSize = 15.0;
  const double width = panel.right - panel.left;
  cairo_t* cr = mCr.get();
  cairo_set_font_size(cr, kSize);
  const auto advance = [cr](const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
  };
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
  cairo_t* cr = mCr.get();
  cairo_save(cr);
  cairo_rectangle(cr, panel.left, panel.top, panel.right - panel.left, panel.bottom - panel.top);
  cairo_clip(cr);
  cairo_set_line_width(cr, series.lineWidth);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColor(cr, series.color);
  bool started = false;
  for (std::size_t i = 0; i < series.x.size(); ++i) {
    const double px = panel.ToX(series.x[i]);
    // Keep far-off values finite so cairo draws the part inside the panel.
    const double py = std::clamp(panel.ToY(series.y[i]), panel.top - 1000.0, panel.bottom + 1000.0);
    if (!std::isfinite(px) || !std::isfinite(py)) {
      started = false;
      continue;
    }
    if (started)
      cairo_line_to(cr, px, py);
    else
      cairo_move_to(cr, px, py);
    started = true;
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

void PlotCanvas::Stem(const PlotPanel& panel, double x, double y, PlotColor color, double lineWidth,
                      double dotRadius) {
  cairo_t* cr = mCr.get();
  const double px = std::round(panel.ToX(x)) + 0.5;
  const double py = std::clamp(panel.ToY(y), panel.top, panel.bottom);
  SetColor(cr, color);
  cairo_set_line_width(cr, lineWidth);
  cairo_move_to(cr, px, panel.bottom);
  cairo_line_to(cr, px, py);
  cairo_stroke(cr);
  if (dotRadius > 0.0) {
    cairo_arc(cr, px, py, dotRadius, 0.0, 2.0 * M_PI);
    cairo_fill(cr);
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
  cairo_t* cr = mCr.get();
  // All labels at one size, and all notes at one size: the largest at which every one fits.
  const auto fitted = [cr](const std::vector<std::string>& texts, double size, double width) {
    for (const std::string& text : texts) {
      for (int step = 0; step < 8 && size > plot_layout::kMinTextPx; ++step) {
        cairo_set_font_size(cr, size);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        if (extents.x_advance <= width) break;
        size = std::max(plot_layout::kMinTextPx, size * 0.98 * width / extents.x_advance);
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
    SetColor(cr, color);
    cairo_set_line_width(cr, 4.0 * textScale);
    cairo_move_to(cr, panel.right + 18.0, y - 5.0 * textScale);
    cairo_line_to(cr, panel.right + 40.0, y - 5.0 * textScale);
    cairo_stroke(cr);
    Text(panel.right + 46.0, y, label, labelSize);
    y += rowStep;
  }
  y += kNotesGap * scale;
  for (const std::string& line : notes) {
    Text(panel.right + 18.0, y, line, noteSize);
    y += noteStep;
  }
}

void PlotCanvas::WritePng(const std::string& path) const {
  cairo_surface_flush(mSurface.get());
  CheckPngDestination(path);
  const std::string temp = TempPathBeside(path);
  if (cairo_surface_write_to_png(mSurface.get(), temp.c_str()) != CAIRO_STATUS_SUCCESS) {
    DiscardTempFile(temp);
    throw CommandError("cannot write '" + path + "'");
  }
  chmod(temp.c_str(), 0644);  // the temporary file was made private; a picture is not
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
