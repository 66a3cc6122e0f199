// The painter on GDI+. Paths follow cairo's rules, which the portable code is written to: a path
// of figures with a current point, arcs joined by a line to it, filled by the winding rule.
// Drawing is anti-aliased with pixel centres at half-pixel positions, as cairo's are.
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "framework/graphics/win/WinDrawing.h"

namespace {

// GDI+ takes angles in degrees, the painter's callers give radians.
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Clamping comes before the cast, since a value above 1 would otherwise wrap round in a BYTE. A
// channel of 0.5 becomes 127.5 and rounds to 128.
Gdiplus::Color ToColor(const PaintColor& c) {
  const auto byte = [](double v) {
    return static_cast<BYTE>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
  };
  return Gdiplus::Color(byte(c.a), byte(c.r), byte(c.g), byte(c.b));
}

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  // This first call only counts the UTF-16 units, the second fills them in. The length is passed
  // explicitly, so no terminator is counted.
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(n, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

Gdiplus::PointF Point(double x, double y) {
  return {static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y)};
}

// Typographic layout (no padding around the text), trailing spaces counted.
std::unique_ptr<Gdiplus::StringFormat> TextFormat() {
  auto format = std::make_unique<Gdiplus::StringFormat>(Gdiplus::StringFormat::GenericTypographic());
  format->SetFormatFlags(format->GetFormatFlags() | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  return format;
}

// Shared by the painter and by BaselinePerSize, so that the baseline is measured with the same
// rendering that later draws the text.
void SetTextQuality(Gdiplus::Graphics& g) {
  g.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
}

// How far below the origin DrawString puts the baseline, per unit of font size. Found by drawing
// a capital H, whose ink ends on the baseline: font metrics alone do not say where each GDI+
// places it.
double BaselinePerSize(const Gdiplus::FontFamily* family) {
  constexpr int kSize = 100;
  Gdiplus::Bitmap scratch(kSize, 2 * kSize, PixelFormat32bppPARGB);
  {
    // The scope ends this object before the bitmap is locked, so the drawing is complete when its
    // pixels are read.
    Gdiplus::Graphics g(&scratch);
    SetTextQuality(g);
    const Gdiplus::Font font(family, static_cast<Gdiplus::REAL>(kSize), Gdiplus::FontStyleRegular,
                             Gdiplus::UnitPixel);
    const Gdiplus::SolidBrush ink(Gdiplus::Color(255, 0, 0, 0));
    g.DrawString(L"H", 1, &font, Gdiplus::PointF(0.0f, 0.0f), TextFormat().get(), &ink);
  }
  Gdiplus::Rect all(0, 0, kSize, 2 * kSize);
  Gdiplus::BitmapData data{};
  // Without access to the pixels the answer is 0, which Baseline keeps for the family: ShowText
  // then puts the top of the layout, not the baseline, at y.
  if (scratch.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) !=
      Gdiplus::Ok)
    return 0.0;
  // One past the lowest row with a pixel at least half covered; fainter anti-aliased edges do not
  // count. If the last such row is 89, bottom is 90 and the result 0.9.
  int bottom = 0;
  for (int y = 0; y < 2 * kSize; ++y) {
    // Stride is in bytes, the row pointer steps in 4-byte pixels.
    const auto* row = static_cast<const UINT32*>(data.Scan0) + static_cast<ptrdiff_t>(y) * (data.Stride / 4);
    for (int x = 0; x < kSize; ++x)
      if ((row[x] >> 24) >= 128) bottom = y + 1;
  }
  scratch.UnlockBits(&data);
  return static_cast<double>(bottom) / kSize;
}

}  // namespace

// What GDI+ does not track itself is kept here beside its graphics and path: the current point,
// the start of the figure, the font, and the stack that Save and Restore use.
struct Painter::State {
  explicit State(PaintPicture& target) : graphics(target.bitmap.get()) {
    path.SetFillMode(Gdiplus::FillModeWinding);
  }

  void ResetPath() {
    path.Reset();
    // Reset also returns the path to the alternate fill mode, so winding has to be set again each
    // time.
    path.SetFillMode(Gdiplus::FillModeWinding);
    hasPoint = false;
    figureStarted = false;
  }

  // A font object for the face and size set.
  std::unique_ptr<Gdiplus::Font> MakeGdiFont() const {
    return std::make_unique<Gdiplus::Font>(Family(), static_cast<Gdiplus::REAL>(fontSize),
                                           Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  }
  const Gdiplus::FontFamily* Family() const {
    // With no font set, text falls back to the generic sans serif family.
    return font ? font->family.get() : Gdiplus::FontFamily::GenericSansSerif();
  }
  double Ascent() const {
    const Gdiplus::FontFamily* family = Family();
    // The metrics are integers in the font's design units, and the em height turns them into a
    // share of the size: 1800 of 2000 at size 10 gives 9. Multiplying by fontSize first keeps the
    // division in floating point.
    return fontSize * family->GetCellAscent(Gdiplus::FontStyleRegular) /
           family->GetEmHeight(Gdiplus::FontStyleRegular);
  }
  double Descent() const {
    const Gdiplus::FontFamily* family = Family();
    return fontSize * family->GetCellDescent(Gdiplus::FontStyleRegular) /
           family->GetEmHeight(Gdiplus::FontStyleRegular);
  }
  // Measuring draws and scans a bitmap, so it is done once per family for each painter. The stored
  // value is for size 1 and is scaled to the size in use.
  double Baseline() {
    const Gdiplus::FontFamily* family = Family();
    auto found = baselines.find(family);
    if (found == baselines.end()) found = baselines.emplace(family, BaselinePerSize(family)).first;
    return fontSize * found->second;
  }

  Gdiplus::Graphics graphics;
  Gdiplus::GraphicsPath path;
  // cairo's current point: where the next line starts. A figure is started once it has a segment.
  bool hasPoint = false;
  bool figureStarted = false;
  Gdiplus::PointF current;
  Gdiplus::PointF figureStart;
  // Borrowed, not owned: the font must live as long as it is set here or held in a saved entry.
  const PaintFont* font = nullptr;
  double fontSize = 10.0;
  std::map<const Gdiplus::FontFamily*, double> baselines;
  struct Saved {
    Gdiplus::GraphicsState state;
    const PaintFont* font;
    double fontSize;
  };
  std::vector<Saved> saved;
};

Painter::Painter(PaintPicture& target) : mState(std::make_unique<State>(target)) {
  SetTextQuality(mState->graphics);
}

Painter::~Painter() = default;

// The font and its size are saved beside the GDI+ state, which knows nothing of them. The path and
// current point are not saved and carry on unchanged through Restore.
void Painter::Save() {
  mState->saved.push_back({mState->graphics.Save(), mState->font, mState->fontSize});
}

void Painter::Restore() {
  // A Restore without a matching Save does nothing.
  if (mState->saved.empty()) return;
  const State::Saved saved = mState->saved.back();
  mState->saved.pop_back();
  mState->graphics.Restore(saved.state);
  mState->font = saved.font;
  mState->fontSize = saved.fontSize;
}

// The new transform applies before those already set: after Scale(2), Translate(10, 0) moves by 20
// pixels. Path points are stored untransformed, so the transform in force at Fill, Stroke or Clip
// applies to the whole path.
void Painter::Translate(double x, double y) {
  mState->graphics.TranslateTransform(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y));
}

void Painter::Scale(double factor) {
  const auto f = static_cast<Gdiplus::REAL>(factor);
  mState->graphics.ScaleTransform(f, f);
}

void Painter::Rotate(double radians) {
  mState->graphics.RotateTransform(static_cast<Gdiplus::REAL>(radians * kDegreesPerRadian));
}

void Painter::Clear(const PaintColor& color) {
  Gdiplus::Graphics& g = mState->graphics;
  const Gdiplus::GraphicsState saved = g.Save();
  // Clear would otherwise stop at the clip region; the restore below brings the clip back.
  g.ResetClip();
  g.Clear(ToColor(color));
  g.Restore(saved);
}

void Painter::MoveTo(double x, double y) {
  State& s = *mState;
  // Keeps the next segment from being joined to the figure before. Nothing is added to the path
  // until that segment comes.
  s.path.StartFigure();
  s.current = s.figureStart = Point(x, y);
  s.hasPoint = true;
  s.figureStarted = false;
}

void Painter::LineTo(double x, double y) {
  State& s = *mState;
  // As in cairo, a line without a current point only sets one.
  if (!s.hasPoint) return MoveTo(x, y);
  const Gdiplus::PointF to = Point(x, y);
  s.path.AddLine(s.current, to);
  s.current = to;
  s.figureStarted = true;
}

// The sweep runs from `from` towards growing angles, clockwise on screen as y points down. An end
// below the start is moved up by full turns: from 270 degrees to 0 becomes 270 to 360, a quarter
// circle.
void Painter::Arc(double cx, double cy, double radius, double from, double to) {
  State& s = *mState;
  while (to < from) to += 2.0 * std::numbers::pi;
  const Gdiplus::PointF start = Point(cx + radius * std::cos(from), cy + radius * std::sin(from));
  // Within a figure GDI+ joins each part to the one before; a figure with only a start point
  // needs its first line drawn.
  if (s.hasPoint && !s.figureStarted) s.path.AddLine(s.current, start);
  // With no current point the arc opens its own figure, and ClosePath will lead back to the arc's
  // first point.
  if (!s.hasPoint) {
    s.path.StartFigure();
    s.figureStart = start;
  }
  const auto d = static_cast<Gdiplus::REAL>(2.0 * radius);
  s.path.AddArc(static_cast<Gdiplus::REAL>(cx - radius), static_cast<Gdiplus::REAL>(cy - radius), d,
                d, static_cast<Gdiplus::REAL>(from * kDegreesPerRadian),
                static_cast<Gdiplus::REAL>((to - from) * kDegreesPerRadian));
  s.current = Point(cx + radius * std::cos(to), cy + radius * std::sin(to));
  s.hasPoint = true;
  s.figureStarted = true;
}

void Painter::AddRectangle(double x, double y, double width, double height) {
  State& s = *mState;
  s.path.StartFigure();
  s.path.AddRectangle(Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
                                     static_cast<Gdiplus::REAL>(width),
                                     static_cast<Gdiplus::REAL>(height)));
  // The rectangle is a closed figure of its own, so a following LineTo starts a new one from its
  // corner.
  s.current = s.figureStart = Point(x, y);
  s.hasPoint = true;
  s.figureStarted = false;
}

void Painter::ClosePath() {
  State& s = *mState;
  s.path.CloseFigure();
  // Drawing can go on from the start of the closed figure, as in cairo, without another MoveTo.
  s.current = s.figureStart;
  s.figureStarted = false;
}

void Painter::Fill(const PaintColor& color, bool keepPath) {
  Gdiplus::SolidBrush brush(ToColor(color));
  mState->graphics.FillPath(&brush, &mState->path);
  // keepPath lets a Stroke or Clip follow on the same outline.
  if (!keepPath) mState->ResetPath();
}

void Painter::Stroke(const PaintColor& color, double lineWidth, bool roundJoins) {
  Gdiplus::Pen pen(ToColor(color), static_cast<Gdiplus::REAL>(lineWidth));
  pen.SetLineJoin(roundJoins ? Gdiplus::LineJoinRound : Gdiplus::LineJoinMiter);
  mState->graphics.DrawPath(&pen, &mState->path);
  // The path is always dropped here, so a shape that is both filled and stroked is filled first,
  // with keepPath.
  mState->ResetPath();
}

void Painter::Clip() {
  // Each clip can only narrow the one before; to widen it again, Restore a state saved earlier.
  mState->graphics.SetClip(&mState->path, Gdiplus::CombineModeIntersect);
  mState->ResetPath();
}

void Painter::SetFont(const PaintFont* font, double size) {
  mState->font = font;
  mState->fontSize = size;
}

TextExtents Painter::MeasureText(const std::string& utf8) {
  State& s = *mState;
  const std::wstring wide = Widen(utf8);
  const std::unique_ptr<Gdiplus::Font> font = s.MakeGdiFont();
  const std::unique_ptr<Gdiplus::StringFormat> format = TextFormat();
  Gdiplus::RectF box;
  s.graphics.MeasureString(wide.c_str(), static_cast<INT>(wide.size()), font.get(),
                           Gdiplus::PointF(0.0f, 0.0f), format.get(), &box);
  // The advance comes from the measured box, but the ascent and descent come from the family, so
  // they stay the same whatever letters the text has.
  return {box.Width, 0.0, box.Width, s.Ascent(), s.Descent()};
}

void Painter::ShowText(const std::string& utf8, double x, double y, const PaintColor& color) {
  State& s = *mState;
  const std::wstring wide = Widen(utf8);
  const std::unique_ptr<Gdiplus::Font> font = s.MakeGdiFont();
  const std::unique_ptr<Gdiplus::StringFormat> format = TextFormat();
  Gdiplus::SolidBrush brush(ToColor(color));
  // DrawString takes the top of the layout, while y is the baseline. At size 20 with 0.9 per unit,
  // the baseline lies 18 down, so text for y = 100 is drawn from 82.
  s.graphics.DrawString(wide.c_str(), static_cast<INT>(wide.size()), font.get(),
                        Point(x, y - s.Baseline()), format.get(), &brush);
  // Showing text also discards any path begun before it, current point included.
  s.ResetPath();
}

void Painter::DrawPicture(const PaintPicture& source, int sx, int sy, int sw, int sh, double x,
                          double y, double scale) {
  // Only the rectangle's pixels may enter the filter: it is cut out first.
  const std::unique_ptr<Gdiplus::Bitmap> cut(
      source.bitmap->Clone(Gdiplus::Rect(sx, sy, sw, sh), PixelFormat32bppPARGB));
  // Clone yields null when the rectangle reaches outside the bitmap, for instance; nothing is
  // drawn then.
  if (!cut) return;
  Gdiplus::Graphics& g = mState->graphics;
  // Paths and text rely on the painter's own settings, so those changed for the picture are read
  // first and put back after it.
  const Gdiplus::InterpolationMode interpolation = g.GetInterpolationMode();
  const Gdiplus::PixelOffsetMode offset = g.GetPixelOffsetMode();
  const Gdiplus::SmoothingMode smoothing = g.GetSmoothingMode();
  g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
  g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeNone);
  g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
  g.DrawImage(cut.get(),
              Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
                             static_cast<Gdiplus::REAL>(sw * scale),
                             static_cast<Gdiplus::REAL>(sh * scale)),
              0.0f, 0.0f, static_cast<Gdiplus::REAL>(sw), static_cast<Gdiplus::REAL>(sh),
              Gdiplus::UnitPixel);
  g.SetSmoothingMode(smoothing);
  g.SetPixelOffsetMode(offset);
  g.SetInterpolationMode(interpolation);
}

void Painter::BlitPicture(const PaintPicture& picture, int x, int y) {
  Gdiplus::Graphics& g = mState->graphics;
  Gdiplus::Matrix transform;
  g.GetTransform(&transform);
  const Gdiplus::InterpolationMode interpolation = g.GetInterpolationMode();
  // Without the transform, x and y are device pixels and the picture is copied at its own size,
  // whatever Scale or Translate has set.
  g.ResetTransform();
  g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
  // Width and height are given because GDI+ would otherwise size the picture by its stored
  // resolution.
  g.DrawImage(picture.bitmap.get(), x, y, picture.width, picture.height);
  g.SetInterpolationMode(interpolation);
  g.SetTransform(&transform);
}
