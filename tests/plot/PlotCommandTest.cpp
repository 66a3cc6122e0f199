// grindl plot: pictures of the stated size, with the expected curves at points whose values are
// known from the pedal's description (clip-curve ends, filter gains at given frequencies).
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/PlotLayout.h"
#include "tests/cli/ToolRunner.h"

namespace {

using namespace plot_layout;

class Picture {
 public:
  explicit Picture(const std::string& path)
      : surface_(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy) {}
  bool Valid() const { return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(surface_.get()); }
  int Height() const { return cairo_image_surface_get_height(surface_.get()); }

  PlotColor At(int x, int y) const {
    const unsigned char* row = cairo_image_surface_get_data(surface_.get()) +
                               y * cairo_image_surface_get_stride(surface_.get());
    std::uint32_t pixel;
    std::memcpy(&pixel, row + 4 * x, 4);
    return {((pixel >> 16) & 0xFF) / 255.0, ((pixel >> 8) & 0xFF) / 255.0, (pixel & 0xFF) / 255.0};
  }
  // True when a pixel within `radius` of (x, y) has colour c (within 0.06 per channel).
  bool HasColorNear(double x, double y, PlotColor c, int radius = 2) const {
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        if (Matches(static_cast<int>(std::lround(x)) + dx, static_cast<int>(std::lround(y)) + dy,
                    c))
          return true;
    return false;
  }
  bool Matches(int x, int y, PlotColor c) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return false;
    const PlotColor p = At(x, y);
    return std::fabs(p.r - c.r) < 0.06 && std::fabs(p.g - c.g) < 0.06 &&
           std::fabs(p.b - c.b) < 0.06;
  }

 private:
  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface_;
};

PlotPanel WithRanges(PlotPanel panel, double x0, double x1, bool logX, double y0, double y1) {
  panel.x.min = x0;
  panel.x.max = x1;
  panel.x.logarithmic = logX;
  panel.y.min = y0;
  panel.y.max = y1;
  return panel;
}

TEST(PlotCommand, CurvesShowEachCurveWhereItsTableEnds) {
  Scratch scratch;
  const ToolResult r =
      scratch.Run("plot curves " + scratch.Path("curves.png") + " --width 1000 --height 600");
  ASSERT_EQ(r.status, 0) << r.err;
  const Picture picture(scratch.Path("curves.png"));
  ASSERT_TRUE(picture.Valid());
  EXPECT_EQ(picture.Width(), 1000);
  EXPECT_EQ(picture.Height(), 600);
  const PlotPanel panel =
      WithRanges(PanelArea(1000, 600, 0, 1), -kCurveInputRange, kCurveInputRange, false,
                 -kCurveOutputRange, kCurveOutputRange);
  // (curve, input, output): saturated ends of the tables and one HALVERDUN point.
  const struct {
    int curve;
    double x, y;
  } points[] = {
      {0, 4.0, 0.593737}, {1, -4.0, 0.795235},  {2, -3.0, 0.3528},  {3, -4.0, -0.641992},
      {4, 4.0, 0.833333}, {5, -3.0, -0.076994}, {6, 4.0, 0.009082},
  };
  for (const auto& p : points)
    EXPECT_TRUE(picture.HasColorNear(panel.ToX(p.x), panel.ToY(p.y), kCurveColors[p.curve]))
        << "curve " << p.curve << " at " << p.x;
  // Nothing passes through (-2, 0.6): the background shows.
  EXPECT_TRUE(picture.Matches(static_cast<int>(panel.ToX(-2.0)) + 3,
                              static_cast<int>(panel.ToY(0.6)), {1.0, 1.0, 1.0}));
}

TEST(PlotCommand, ResponseShowsTheFiltersKnownGains) {
  Scratch scratch;
  const ToolResult r = scratch.Run("plot response " + scratch.Path("response.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  const Picture picture(scratch.Path("response.png"));
  ASSERT_TRUE(picture.Valid());
  EXPECT_EQ(picture.Width(), kDefaultWidth);
  EXPECT_EQ(picture.Height(), kDefaultHeight);
  const PlotPanel top = WithRanges(PanelArea(kDefaultWidth, kDefaultHeight, 0, 2), kResponseMinHz,
                                   kResponseMaxHz, true, kToneStackMinDb, kToneStackMaxDb);
  const PlotPanel bottom =
      WithRanges(PanelArea(kDefaultWidth, kDefaultHeight, 1, 2), kResponseMinHz, kResponseMaxHz,
                 true, kPreToneMinDb, kPreToneMaxDb);
  // Output section at Bass 5, Treble 5 (second series): gain 0.4616 at 5 kHz.
  EXPECT_TRUE(
      picture.HasColorNear(top.ToX(5000.0), top.ToY(20.0 * std::log10(0.4616)), kSettingColors[1]));
  // Pre-tone filter: Tone 7 (first series), Tone 0 (second), Tone 10 (fourth).
  const struct {
    int series;
    double hz, db;
  } points[] = {{0, 100.0, 17.07},  {0, 10000.0, 4.58}, {1, 200.0, 25.56},
                {1, 5000.0, -2.90}, {3, 2000.0, 16.91}, {3, 20.0, -0.52}};
  for (const auto& p : points)
    EXPECT_TRUE(picture.HasColorNear(bottom.ToX(p.hz), bottom.ToY(p.db), kSettingColors[p.series]))
        << "series " << p.series << " at " << p.hz << " Hz";
}

// Alias-coloured pixels above a level, below 20 kHz. (Between 20 and 24 kHz the half-band
// filters' transition band lets a little through, by design.)
int AliasPixelsAbove(const Picture& picture, const PlotPanel& panel, double db) {
  int count = 0;
  for (int y = static_cast<int>(panel.top) + 2; y < static_cast<int>(panel.ToY(db)); ++y)
    for (int x = static_cast<int>(panel.left) + 2; x < static_cast<int>(panel.ToX(20000.0)); ++x)
      if (picture.Matches(x, y, kAliasColor)) ++count;
  return count;
}

TEST(PlotCommand, SpectrumMarksHarmonicsAndShowsOversamplingRemoveAliases) {
  Scratch scratch;
  const PlotPanel panel = WithRanges(PanelArea(kDefaultWidth, kDefaultHeight, 0, 1), 0.0, 24000.0,
                                     false, kSpectrumMinDb, kSpectrumMaxDb);
  ASSERT_EQ(scratch.Run("plot spectrum " + scratch.Path("1x.png") + " --model HALVERDUN").status,
            0);
  ASSERT_EQ(
      scratch.Run("plot spectrum " + scratch.Path("8x.png") + " --model halverdun --oversample 8")
          .status,
      0);
  const Picture one(scratch.Path("1x.png")), eight(scratch.Path("8x.png"));
  ASSERT_TRUE(one.Valid() && eight.Valid());
  EXPECT_EQ(eight.Width(), kDefaultWidth);
  EXPECT_EQ(eight.Height(), kDefaultHeight);
  // The fundamental and the third harmonic stand as harmonic stems in both.
  for (const Picture* p : {&one, &eight}) {
    EXPECT_TRUE(p->HasColorNear(panel.ToX(997.0), panel.ToY(-100.0), kHarmonicColor, 1));
    EXPECT_TRUE(p->HasColorNear(panel.ToX(3 * 997.0), panel.ToY(-100.0), kHarmonicColor, 1));
  }
  // Without oversampling aliases reach above -70 dB; at 8x none below 20 kHz comes near -90 dB.
  EXPECT_GT(AliasPixelsAbove(one, panel, -70.0), 20);
  EXPECT_EQ(AliasPixelsAbove(eight, panel, -90.0), 0);
}

TEST(PlotCommand, BadRequestsFailInOneLineAndWriteNothing) {
  Scratch scratch;
  const struct {
    std::string args;
    int status;
    std::string says;
  } cases[] = {
      {"plot wobble " + scratch.Path("a.png"), 2, "plot: 'wobble' is not a picture kind"},
      {"plot spectrum " + scratch.Path("a.png") + " --model FUZZ", 2, "--model"},
      {"plot spectrum " + scratch.Path("a.png") + " --oversample 3", 2, "--oversample"},
      {"plot curves " + scratch.Path("missing/a.png"), 1, "missing"},
  };
  for (const auto& c : cases) {
    const ToolResult r = scratch.Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    EXPECT_TRUE(scratch.Files().empty()) << c.args;
  }
}

TEST(PlotCommand, SaysWhatItWroteAndWarnsWhenAliasesLandOnHarmonics) {
  const struct {
    const char* args;
    const char* out;
    const char* err;
  } cases[] = {
      {"plot curves a.png", "wrote a.png: curves, 1100 x 640 pixels\n", ""},
      {"plot response b.png --width 700 --height 500", "wrote b.png: response, 700 x 500 pixels\n",
       ""},
      {"plot spectrum c.png -q", "", ""},
      {"plot spectrum d.png -q --freq 2000",
       "",
       "grindl: warning: --freq 2000 shares the factor 2000 with the 48000 Hz rate, so all "
       "aliases land on harmonics and are counted with them; a frequency such as 997 keeps them "
       "apart\n"},
      {"plot spectrum e.png -q --freq 440", "",
       "grindl: warning: --freq 440 shares the factor 40 with the 48000 Hz rate, so some aliases "
       "land on harmonics and are counted with them; a frequency such as 997 keeps them apart\n"},
  };
  for (const auto& c : cases) {
    Scratch scratch;
    const ToolResult r = scratch.RunHere(c.args);
    EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
  }
}

// True when no pixel in the rectangle differs from the white background.
bool Blank(const Picture& picture, double left, double top, double right, double bottom) {
  for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y)
    for (int x = static_cast<int>(left); x < static_cast<int>(right); ++x)
      if (!picture.Matches(x, y, {1.0, 1.0, 1.0})) return false;
  return true;
}

// The heights of the runs of consecutive pixel rows that hold ink in a rectangle: one per line
// of text, or more where lines touch.
std::vector<int> InkBands(const Picture& picture, double left, double top, double right,
                          double bottom) {
  std::vector<int> bands;
  int run = 0;
  for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y) {
    bool ink = false;
    for (int x = static_cast<int>(left); x < static_cast<int>(right) && !ink; ++x)
      ink = !picture.Matches(x, y, {1.0, 1.0, 1.0});
    if (ink) {
      ++run;
    } else if (run > 0) {
      bands.push_back(run);
      run = 0;
    }
  }
  if (run > 0) bands.push_back(run);
  return bands;
}

// At the smallest size the titles, headings, labels, legends and notes stay inside the picture
// and off each other: the picture's edge, and the legend column beside the headings, between
// the panels and below them (past the room a legend may take below its panel), stay empty. The
// title keeps clear of the right edge, and no line of the legends is smaller than legible text:
// a line of 11-pixel text is at least 7 pixels of ink high (the text once shrank to about 6
// pixels, some 4 of ink).
TEST(PlotCommand, SmallPicturesKeepTheirTextInPlace) {
  constexpr int kWidth = 600, kHeight = 400;
  for (const auto& [what, panels] :
       std::vector<std::pair<std::string, int>>{{"curves", 1}, {"response", 2}, {"spectrum", 1}}) {
    SCOPED_TRACE(what);
    Scratch scratch;
    const ToolResult r = scratch.Run("plot " + what + " " + scratch.Path("p.png") + " --width " +
                                     std::to_string(kWidth) + " --height " +
                                     std::to_string(kHeight));
    ASSERT_EQ(r.status, 0) << r.err;
    const Picture picture(scratch.Path("p.png"));
    ASSERT_TRUE(picture.Valid());
    EXPECT_TRUE(Blank(picture, 0, 0, kWidth, 2));
    EXPECT_TRUE(Blank(picture, 0, kHeight - 2, kWidth, kHeight));
    EXPECT_TRUE(Blank(picture, 0, 0, 2, kHeight));
    EXPECT_TRUE(Blank(picture, kWidth - 2, 0, kWidth, kHeight));
    EXPECT_TRUE(Blank(picture, kWidth - 20, 0, kWidth, 50));  // beside the title
    for (int i = 0; i < panels; ++i) {
      const PlotPanel panel = PanelArea(kWidth, kHeight, i, panels);
      const double column = panel.right + 18.0;  // where the legend's swatches begin
      EXPECT_TRUE(Blank(picture, column, panel.top - 20.0, kWidth, panel.top - 1.0)) << i;
      const double below =
          i + 1 < panels ? PanelArea(kWidth, kHeight, i + 1, panels).top - 20.0 : kHeight;
      EXPECT_TRUE(Blank(picture, column, panel.bottom + kLegendBelowPanel + 1.0, kWidth, below))
          << i;
      const std::vector<int> bands = InkBands(picture, column, panel.top, kWidth, below);
      ASSERT_FALSE(bands.empty()) << i;
      EXPECT_GE(*std::min_element(bands.begin(), bands.end()), 7) << i;
    }
  }
}

}  // namespace
