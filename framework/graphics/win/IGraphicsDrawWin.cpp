// IGraphics on Windows: drawing through GDI+. As with cairo on Linux, everything is drawn in
// logical pixels onto a context scaled by the total scale, and each picture frame is scaled once
// per total scale and sub-pixel position, then copied pixel for pixel.
#include <algorithm>
#include <cmath>
#include <string>

#include "framework/graphics/IBubbleControl.h"
#include "framework/graphics/ICornerResizerControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/win/WinDrawing.h"

namespace {

// IColor's fields are cast to BYTE, so a value outside 0 to 255 would wrap instead of being
// clamped: 256 would become 0.
Gdiplus::Color ToColor(const IColor& c) {
  return Gdiplus::Color(static_cast<BYTE>(c.A), static_cast<BYTE>(c.R), static_cast<BYTE>(c.G),
                        static_cast<BYTE>(c.B));
}

// Turns UTF-8 into the UTF-16 that GDI+ takes. The first call only counts the wide characters, the
// second writes them. Empty text returns early because MultiByteToWideChar treats a length of 0 as
// an error.
std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0);
  // The given length excludes a terminator, so n counts text only. If the count fails, n is 0 and
  // the result is an empty string.
  std::wstring wide(static_cast<size_t>(std::max(n, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

constexpr float kDegreesPerHalfTurn = 180.0f;

}  // namespace

// Paints one whole frame. The other drawing methods reach the target through mContext, which is
// set only while this runs; outside it they return without drawing. Controls are painted in list
// order, then the corner resizer, then the bubble, so later ones cover earlier ones.
void IGraphics::Draw(cairo_t* cr) {
  mContext = cr;
  Gdiplus::Graphics& g = *cr->graphics;
  // Saved before any mode or transform changes, so that Restore gives the caller's context back as
  // it was.
  const Gdiplus::GraphicsState saved = g.Save();
  g.Clear(Gdiplus::Color(255, 0, 0, 0));
  g.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  const float scale = GetTotalScale();
  // From here on controls pass logical pixels: at a total scale of 1.5, x = 100 lands on device
  // pixel 150.
  g.ScaleTransform(scale, scale);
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
  g.Restore(saved);
  mContext = nullptr;
  mNeedsFullRedraw = false;
}

// Draws one frame of a bitmap strip, centred in bounds. The scaled frame is looked up in
// mScaledFrames, made there on first use, and then copied at a whole device pixel. The key holds
// no scale, so an entry fits only while GetTotalScale() stays what it was when the entry was made.
void IGraphics::DrawBitmapFrame(const IBitmap& bitmap, const IRECT& bounds, int frame) {
  if (!mContext || !bitmap.IsValid()) return;
  // An out-of-range frame shows the nearest end of the strip: with 4 frames, 9 becomes 3 and -1
  // becomes 0.
  frame = std::clamp(frame, 0, bitmap.N() - 1);
  const IRECT dest =
      bounds.GetCentredInside(static_cast<float>(bitmap.FW()), static_cast<float>(bitmap.FH()));
  const double scale = GetTotalScale();
  const double deviceX = static_cast<double>(dest.L) * scale;
  const double deviceY = static_cast<double>(dest.T) * scale;
  const double wholeX = std::floor(deviceX);
  const double wholeY = std::floor(deviceY);
  // The position is split into a whole device pixel and a remainder in 64ths. With dest.L = 10.3
  // and scale 1.5, deviceX is 15.45: wholeX is 15 and fracX is lround(28.8) = 29. Rounding can
  // give 64, which shifts the picture content by one full pixel and still lands in the right
  // place.
  const ScaledFrameKey key{bitmap.GetSurface(), frame,
                           static_cast<int>(std::lround((deviceX - wholeX) * 64)),
                           static_cast<int>(std::lround((deviceY - wholeY) * 64))};
  auto scaled = mScaledFrames.find(key);
  if (scaled == mScaledFrames.end()) {
    // The offset comes from the rounded key, not from the exact position, so all draws that share
    // a key can share the picture.
    const double offsetX = key.fracX / 64.0;
    const double offsetY = key.fracY / 64.0;
    // Room for the shifted frame, rounded up so its last partly covered column is kept: a width of
    // 20 at scale 1.5 with offset 29/64 needs 30.45, so 31 pixels.
    const int w = static_cast<int>(std::ceil(static_cast<double>(dest.W()) * scale + offsetX));
    const int h = static_cast<int>(std::ceil(static_cast<double>(dest.H()) * scale + offsetY));
    std::shared_ptr<_cairo_surface> picture = MakePicture(std::max(w, 1), std::max(h, 1));
    if (!picture) return;
    const bool across = bitmap.GetFramesAreHorizontal();
    // Only this frame's pixels may enter the filter: it is cut out first.
    const Gdiplus::Rect source(across ? frame * bitmap.FramePixelW() : 0,
                               across ? 0 : frame * bitmap.FramePixelH(), bitmap.FramePixelW(),
                               bitmap.FramePixelH());
    // Clone returns a new bitmap that the caller owns. A failure here or in MakePicture leaves the
    // cache without an entry, so the next draw tries again.
    std::unique_ptr<Gdiplus::Bitmap> cut(
        bitmap.GetSurface()->bitmap->Clone(source, PixelFormat32bppPARGB));
    if (!cut) return;
    Gdiplus::Graphics g(picture->bitmap.get());
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeNone);
    // Converts bitmap pixels to device pixels: for a bitmap of scale 2 at total scale 1.5 the
    // ratio is 0.75, so an 80-pixel frame is drawn 60 pixels wide.
    const double ratio = scale / bitmap.GetScale();
    g.DrawImage(cut.get(),
                Gdiplus::RectF(static_cast<float>(offsetX), static_cast<float>(offsetY),
                               static_cast<float>(bitmap.FramePixelW() * ratio),
                               static_cast<float>(bitmap.FramePixelH() * ratio)),
                0.0f, 0.0f, static_cast<float>(source.Width), static_cast<float>(source.Height),
                Gdiplus::UnitPixel);
    scaled = mScaledFrames.emplace(key, std::move(picture)).first;
  }

  Gdiplus::Graphics& g = *mContext->graphics;
  Gdiplus::Matrix transform;
  g.GetTransform(&transform);
  const Gdiplus::InterpolationMode interpolation = g.GetInterpolationMode();
  // The cached picture is already in device pixels. With the scale still on the context it would
  // be enlarged a second time.
  g.ResetTransform();
  g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
  const _cairo_surface& picture = *scaled->second;
  // Giving width and height makes GDI+ copy pixel for pixel; without them it would size the
  // picture by its resolution in dots per inch.
  g.DrawImage(picture.bitmap.get(), static_cast<INT>(wholeX), static_cast<INT>(wholeY),
              picture.width, picture.height);
  g.SetInterpolationMode(interpolation);
  // Later controls in the same Draw count on the scaled transform and the former interpolation
  // mode.
  g.SetTransform(&transform);
}

void IGraphics::FillRect(const IColor& color, const IRECT& bounds) {
  if (!mContext) return;
  Gdiplus::SolidBrush brush(ToColor(color));
  mContext->graphics->FillRectangle(&brush, bounds.L, bounds.T, bounds.W(), bounds.H());
}

void IGraphics::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3,
                             float y3) {
  if (!mContext) return;
  Gdiplus::SolidBrush brush(ToColor(color));
  const Gdiplus::PointF points[] = {{x1, y1}, {x2, y2}, {x3, y3}};
  mContext->graphics->FillPolygon(&brush, points, 3);
}

// Builds the outline clockwise from the top right corner as a single figure, so fill and border
// follow the same path. GDI+ joins the end of each arc to the start of the next piece with a
// straight line, which gives the box its sides. A tip level with the box, between t and b, gets no
// pointer.
void IGraphics::DrawBubble(const IRECT& box, float cornerRadius, float pointerX, float pointerY,
                           const IColor& fill, const IColor& outline) {
  if (!mContext) return;
  const float l = box.L, t = box.T, r = box.R, b = box.B, px = pointerX, py = pointerY;
  // Limited to half the shorter side so opposite corners cannot overlap: a 100 x 20 box asked for
  // radius 15 gets 10.
  const float radius = std::min({cornerRadius, (r - l) / 2, (b - t) / 2});
  const float d = 2 * radius;
  const float half = static_cast<float>(IBubbleControl::kArrowSize);
  // Where the pointer leaves the box: below it when the tip is below, above it when above.
  const float ax =
      std::clamp(px, l + radius + half, std::max(l + radius + half, r - radius - half));
  // GDI+ angles are in degrees, clockwise from the positive x axis, so -90 is the top of a circle
  // and 90 the bottom.
  const float quarter = kDegreesPerHalfTurn / 2;
  Gdiplus::GraphicsPath path;
  path.AddArc(r - d, t, d, d, -quarter, quarter);
  path.AddArc(r - d, b - d, d, d, 0.0f, quarter);
  // The bottom edge runs right to left, so the pointer starts at its right foot; on the top edge
  // below, the order is reversed.
  if (py >= b) {
    path.AddLine(ax + half, b, px, py);
    path.AddLine(px, py, ax - half, b);
  }
  path.AddArc(l, b - d, d, d, quarter, quarter);
  path.AddArc(l, t, d, d, kDegreesPerHalfTurn, quarter);
  if (py <= t) {
    path.AddLine(ax - half, t, px, py);
    path.AddLine(px, py, ax + half, t);
  }
  path.CloseFigure();
  Gdiplus::SolidBrush brush(ToColor(fill));
  Gdiplus::Pen pen(ToColor(outline), 1.0f);
  mContext->graphics->FillPath(&brush, &path);
  mContext->graphics->DrawPath(&pen, &path);
}

// Nothing to set up: DrawText and MeasureText build their font from the IText on each call.
void IGraphics::ApplyFont(const IText& /*text*/) {}

// Draws in logical pixels; the context's scale enlarges the glyphs, so size 12 at scale 1.5 comes
// out at 18 device pixels. An unknown font name falls back to the generic sans serif family.
void IGraphics::DrawText(const IText& text, const std::string& str, const IRECT& bounds) {
  if (!mContext) return;
  const auto font = mFonts.find(text.font);
  std::unique_ptr<Gdiplus::FontFamily> fallback;
  const Gdiplus::FontFamily* family = nullptr;
  if (font != mFonts.end()) {
    family = font->second->family.get();
  } else {
    // GenericSansSerif returns an object shared by all of GDI+, so a clone is owned and deleted
    // here instead.
    fallback.reset(Gdiplus::FontFamily::GenericSansSerif()->Clone());
    family = fallback.get();
  }
  Gdiplus::Font gdiFont(family, text.size, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  // Copies the shared typographic format, so the alignment set below does not change it for other
  // users.
  Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
  format.SetAlignment(text.align == EAlign::Center ? Gdiplus::StringAlignmentCenter
                      : text.align == EAlign::Far  ? Gdiplus::StringAlignmentFar
                                                   : Gdiplus::StringAlignmentNear);
  format.SetLineAlignment(text.valign == EVAlign::Middle   ? Gdiplus::StringAlignmentCenter
                          : text.valign == EVAlign::Bottom ? Gdiplus::StringAlignmentFar
                                                           : Gdiplus::StringAlignmentNear);
  Gdiplus::SolidBrush brush(ToColor(text.fgColor));
  const std::wstring wide = Widen(str);
  mContext->graphics->DrawString(wide.c_str(), static_cast<INT>(wide.size()), &gdiFont,
                                 Gdiplus::RectF(bounds.L, bounds.T, bounds.W(), bounds.H()),
                                 &format, &brush);
}

// Returns width and height in logical pixels, with no total scale applied. It can run outside
// Draw, so it starts GDI+ itself, and it picks font and fallback just as DrawText does so that
// both agree.
std::pair<float, float> IGraphics::MeasureText(const IText& text, const std::string& str) {
  if (!StartGdiplus()) return {0.0f, 0.0f};
  const auto font = mFonts.find(text.font);
  std::unique_ptr<Gdiplus::FontFamily> fallback;
  const Gdiplus::FontFamily* family = nullptr;
  if (font != mFonts.end()) {
    family = font->second->family.get();
  } else {
    fallback.reset(Gdiplus::FontFamily::GenericSansSerif()->Clone());
    family = fallback.get();
  }
  Gdiplus::Font gdiFont(family, text.size, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  // Measuring needs a context even outside Draw; one over a 1 x 1 picture serves.
  Gdiplus::Bitmap scratch(1, 1, PixelFormat32bppPARGB);
  Gdiplus::Graphics g(&scratch);
  g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  const std::wstring wide = Widen(str);
  Gdiplus::RectF measured;
  g.MeasureString(wide.c_str(), static_cast<INT>(wide.size()), &gdiFont, Gdiplus::PointF(0, 0),
                  Gdiplus::StringFormat::GenericTypographic(), &measured);
  const float em = family->GetEmHeight(Gdiplus::FontStyleRegular);
  // Font metrics are in design units and are brought to pixels by size / em. With em 2048, ascent
  // 1900, descent 500 and size 16, the height is 14.84 + 3.91 = 18.75. It depends on the font
  // alone, so an empty string has the same height.
  const float ascent = family->GetCellAscent(Gdiplus::FontStyleRegular) * text.size / em;
  const float descent = family->GetCellDescent(Gdiplus::FontStyleRegular) * text.size / em;
  return {measured.Width, ascent + descent};
}
