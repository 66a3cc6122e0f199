// IGraphics: drawing through the painter. Everything is drawn in logical pixels onto a painter
// scaled by the total scale; pictures are scaled from their own resolution at draw time.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/graphics/IBubbleControl.h"
#include "framework/graphics/ICornerResizerControl.h"
#include "framework/graphics/IGraphics.h"

namespace {

constexpr double kPi = std::numbers::pi;

PaintColor ToPaint(const IColor& c) {
  return {c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0};
}

}  // namespace

// Controls are drawn in list order, then the resize handle, then the bubble, so the last two lie
// on top of everything else. The other drawing methods work only between the two assignments to
// mPainter; outside them they return without drawing.
void IGraphics::Draw(Painter& painter) {
  mPainter = &painter;
  painter.Save();
  painter.Clear(PaintColor{0.0, 0.0, 0.0, 1.0});
  // Scaling inside the Save and Restore pair lets controls draw in logical pixels and hands the
  // painter back to the caller unscaled.
  painter.Scale(GetTotalScale());
  for (auto& control : mControls) {
    control->Draw(*this);
    control->ClearDirty();
  }
  if (mCornerResizer) {
    mCornerResizer->Draw(*this);
    mCornerResizer->ClearDirty();
  }
  if (mBubble) {
    mBubble->Draw(*this);
    mBubble->ClearDirty();
  }
  painter.Restore();
  // The painter belongs to the caller. A pointer kept past this call would also make MeasureText
  // use it instead of a scratch painter.
  mPainter = nullptr;
  mNeedsFullRedraw = false;
}

void IGraphics::DrawBitmapFrame(const IBitmap& bitmap, const IRECT& bounds, int frame) {
  if (!mPainter || !bitmap.IsValid()) return;
  // A frame past either end shows the nearest one: with 10 frames, 12 draws frame 9 and -1 draws
  // frame 0.
  frame = std::clamp(frame, 0, bitmap.N() - 1);
  const IRECT dest =
      bounds.GetCentredInside(static_cast<float>(bitmap.FW()), static_cast<float>(bitmap.FH()));
  const double scale = GetTotalScale();
  const double left = dest.L, top = dest.T, width = dest.W(), height = dest.H();

  // Scaling a double-resolution picture down with a good filter is slow, so each frame is scaled
  // once per total scale and sub-pixel position, then copied pixel for pixel.
  const double deviceX = left * scale;
  const double deviceY = top * scale;
  // Rounding down, not towards zero, keeps the fraction non-negative left of the origin: -0.25
  // splits into -1 and 0.75.
  const double wholeX = std::floor(deviceX);
  const double wholeY = std::floor(deviceY);
  // The fraction is rounded to 1/64 pixel, so 10.3 gives 19 and nearby positions share an entry. A
  // fraction such as 0.995 rounds to 64, a full pixel, which the size below allows for. The total
  // scale is not part of the key, so entries are valid for one scale only.
  const ScaledFrameKey key{bitmap.GetPicture(), frame,
                           static_cast<int>(std::lround((deviceX - wholeX) * 64)),
                           static_cast<int>(std::lround((deviceY - wholeY) * 64))};
  auto scaled = mScaledFrames.find(key);
  if (scaled == mScaledFrames.end()) {
    const double offsetX = key.fracX / 64.0;
    const double offsetY = key.fracY / 64.0;
    // The offset counts towards the size so the last column and row are not cut off: 20 logical
    // pixels at scale 1.5 with offset 19/64 need 31 pixels, not 30.
    const int w = static_cast<int>(std::ceil(width * scale + offsetX));
    const int h = static_cast<int>(std::ceil(height * scale + offsetY));
    std::shared_ptr<PaintPicture> picture = MakePicture(std::max(w, 1), std::max(h, 1));
    // Nothing is cached on failure, so the next draw tries again.
    if (!picture) return;
    const bool across = bitmap.GetFramesAreHorizontal();
    // The frame's place in the strip is its index times the frame's pixel size, along one axis
    // only. The factor turns picture pixels into device pixels: a picture made for scale 2 shown
    // at total scale 1.5 is drawn at 0.75.
    Painter(*picture).DrawPicture(*bitmap.GetPicture(), across ? frame * bitmap.FramePixelW() : 0,
                                  across ? 0 : frame * bitmap.FramePixelH(), bitmap.FramePixelW(),
                                  bitmap.FramePixelH(), offsetX, offsetY,
                                  scale / bitmap.GetScale());
    scaled = mScaledFrames.emplace(key, std::move(picture)).first;
  }
  // Only whole device pixels remain here, as the fraction is already drawn into the cached
  // picture.
  mPainter->BlitPicture(*scaled->second, static_cast<int>(wholeX), static_cast<int>(wholeY));
}

void IGraphics::FillRect(const IColor& color, const IRECT& bounds) {
  if (!mPainter) return;
  mPainter->AddRectangle(bounds.L, bounds.T, bounds.W(), bounds.H());
  mPainter->Fill(ToPaint(color));
}

void IGraphics::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3,
                             float y3) {
  if (!mPainter) return;
  mPainter->MoveTo(x1, y1);
  mPainter->LineTo(x2, y2);
  mPainter->LineTo(x3, y3);
  mPainter->ClosePath();
  mPainter->Fill(ToPaint(color));
}

// The outline runs clockwise from the top-right corner as one path, and the pointer is spliced
// into the bottom or top edge as the path passes it. A tip level with the box, between its top and
// bottom, gets no pointer.
void IGraphics::DrawBubble(const IRECT& box, float cornerRadius, float pointerX, float pointerY,
                           const IColor& fill, const IColor& outline) {
  if (!mPainter) return;
  Painter& p = *mPainter;
  const double l = box.L, t = box.T, r = box.R, b = box.B, px = pointerX, py = pointerY;
  // Half the shorter side is the limit, so opposite corners cannot overlap: a 40 x 10 box with
  // radius 8 gets 5.
  const double radius = std::min({static_cast<double>(cornerRadius), (r - l) / 2, (b - t) / 2});
  // Half the width of the pointer's base. The base is kept clear of the rounded corners; in a box
  // too narrow for that, the upper limit is raised to the lower one, because std::clamp needs them
  // in order. From 0 to 20 with radius 5 and half 6, the limits 11 and 9 become 11 and 11.
  const double half = IBubbleControl::kArrowSize;
  // Where the pointer leaves the box: below it when the tip is below, above it when above.
  const double ax =
      std::clamp(px, l + radius + half, std::max(l + radius + half, r - radius - half));
  p.Arc(r - radius, t + radius, radius, -kPi / 2, 0);
  p.Arc(r - radius, b - radius, radius, 0, kPi / 2);
  // The bottom edge is travelled right to left, so the base's right end comes first; the top edge
  // below takes the opposite order.
  if (py >= b) {
    p.LineTo(ax + half, b);
    p.LineTo(px, py);
    p.LineTo(ax - half, b);
  }
  p.Arc(l + radius, b - radius, radius, kPi / 2, kPi);
  p.Arc(l + radius, t + radius, radius, kPi, 3 * kPi / 2);
  if (py <= t) {
    p.LineTo(ax - half, t);
    p.LineTo(px, py);
    p.LineTo(ax + half, t);
  }
  p.ClosePath();
  p.Fill(ToPaint(fill), true);
  p.Stroke(ToPaint(outline), 1.0);
}

const PaintFont* IGraphics::FontOf(const IText& text) const {
  const auto font = mFonts.find(text.font);
  return font != mFonts.end() ? font->second.get() : nullptr;
}

void IGraphics::DrawText(const IText& text, const std::string& str, const IRECT& bounds) {
  if (!mPainter) return;
  Painter& p = *mPainter;
  p.Save();
  p.SetFont(FontOf(text), text.size);
  const TextExtents extents = p.MeasureText(str);
  const double l = bounds.L, t = bounds.T, r = bounds.R, b = bounds.B;
  double x = l;
  // Centres the visible ink, not the advance: around 50, ink 20 wide with bearing 2 starts at x =
  // 38, so the ink covers 40 to 60.
  if (text.align == EAlign::Center) x = (l + r) / 2 - extents.inkWidth / 2 - extents.bearing;
  if (text.align == EAlign::Far) x = r - extents.advance;
  // Vertical placement by the font's ascent and descent, so digits and capitals share a line.
  double y = t + extents.ascent;
  // The baseline for ascent 10 and descent 4 between 0 and 20 is 13, leaving 3 free above and
  // below.
  if (text.valign == EVAlign::Middle) y = (t + b) / 2 + (extents.ascent - extents.descent) / 2;
  if (text.valign == EVAlign::Bottom) y = b - extents.descent;
  p.ShowText(str, x, y, ToPaint(text.fgColor));
  p.Restore();
}

std::pair<float, float> IGraphics::MeasureText(const IText& text, const std::string& str) {
  // Measuring needs a painter even outside Draw; one over a 1 x 1 picture serves.
  std::shared_ptr<PaintPicture> scratch;
  // Declared after the picture so that it is destroyed before the picture it paints on.
  std::unique_ptr<Painter> own;
  Painter* p = mPainter;
  if (!p) {
    scratch = MakePicture(1, 1);
    if (!scratch) return {0.0f, 0.0f};
    own = std::make_unique<Painter>(*scratch);
    p = own.get();
  }
  p->Save();
  p->SetFont(FontOf(text), text.size);
  const TextExtents extents = p->MeasureText(str);
  p->Restore();
  return {static_cast<float>(extents.advance),
          static_cast<float>(extents.ascent + extents.descent)};
}
