// The pedal panel as pictures, for tests that look at a real window: the panel drawn offscreen
// by the same editor for given settings (what the window must show), a window's pixels as the X
// server has them, and how much of a region of one the other shows. Include it after every
// other header: Xlib's macros (None, Bool, Status) clash with names elsewhere.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/OffscreenPlatform.h"
#include "framework/graphics/linux/CairoPicture.h"
#include "plugin/Grindl.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

// A rectangle of device pixels; right and bottom are one past the last column and row.
struct PixelRect {
  int left, top, right, bottom;
};

using PanelSettings = std::array<double, kNumParams>;  // each parameter in its own units

// The panel the editor draws for these settings, at the editor's draw scale times `screenScale`.
class ReferencePanel {
 public:
  explicit ReferencePanel(const PanelSettings& values, float screenScale = 1.0f) {
    for (int i = 0; i < kNumParams; ++i)
      mPlug.SetParameterValueInUnits(i, values[static_cast<size_t>(i)]);
    if (mPlug.OpenEditorOn(std::make_unique<OffscreenPlatform>(screenScale)))
      mImage = RenderEditorImage(*mPlug.GetUI());
  }
  cairo_surface_t* Image() const { return mImage ? mImage->surface : nullptr; }
  PixelRect Whole() const {
    return {0, 0, cairo_image_surface_get_width(mImage->surface),
            cairo_image_surface_get_height(mImage->surface)};
  }
  // The device pixels inside the control bound to `paramIdx` (all zero when there is none).
  PixelRect ControlRect(int paramIdx) const {
    IGraphics& g = *mPlug.GetUI();
    const float scale = g.GetDrawScale() * g.GetScreenScale();
    for (int i = 0; i < g.NControls(); ++i) {
      const IControl& control = *g.GetControl(i);
      if (control.GetParamIdx() != paramIdx) continue;
      const IRECT r = control.GetRECT();
      return {static_cast<int>(std::ceil(r.L * scale)), static_cast<int>(std::ceil(r.T * scale)),
              static_cast<int>(std::floor(r.R * scale)),
              static_cast<int>(std::floor(r.B * scale))};
    }
    return {0, 0, 0, 0};
  }
  IGraphics& Graphics() const { return *mPlug.GetUI(); }

 private:
  mutable Grindl mPlug{InstanceInfo{}};
  std::shared_ptr<PaintPicture> mImage;
};

// What the X server shows of `window` (its own area), or nullptr while it is not on screen.
inline std::shared_ptr<cairo_surface_t> CaptureWindow(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
    return nullptr;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return nullptr;
  std::shared_ptr<cairo_surface_t> shot(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, attributes.width, attributes.height),
      &cairo_surface_destroy);
  cairo_surface_flush(shot.get());
  unsigned char* data = cairo_image_surface_get_data(shot.get());
  const int stride = cairo_image_surface_get_stride(shot.get());
  for (int row = 0; row < attributes.height; ++row)
    for (int col = 0; col < attributes.width; ++col) {
      const auto pixel = static_cast<uint32_t>(XGetPixel(image, col, row));
      std::memcpy(data + row * stride + col * 4, &pixel, 4);
    }
  cairo_surface_mark_dirty(shot.get());
  XDestroyImage(image);
  return shot;
}

// The fraction of `region`'s pixels of `panel` that `shot` shows within 3 levels per colour,
// with the panel's corner at `x`, `y` in the shot (pixels beyond the shot count as different).
inline double RegionMatch(cairo_surface_t* shot, int x, int y, cairo_surface_t* panel,
                          const PixelRect& region) {
  if (!shot || !panel || region.right <= region.left || region.bottom <= region.top) return 0.0;
  cairo_surface_flush(shot);
  cairo_surface_flush(panel);
  const unsigned char* shotData = cairo_image_surface_get_data(shot);
  const int shotStride = cairo_image_surface_get_stride(shot);
  const int shotWidth = cairo_image_surface_get_width(shot);
  const int shotHeight = cairo_image_surface_get_height(shot);
  const unsigned char* panelData = cairo_image_surface_get_data(panel);
  const int panelStride = cairo_image_surface_get_stride(panel);
  long matching = 0;
  for (int row = region.top; row < region.bottom; ++row)
    for (int col = region.left; col < region.right; ++col) {
      if (x + col >= shotWidth || y + row >= shotHeight || x + col < 0 || y + row < 0) continue;
      const unsigned char* a = panelData + row * panelStride + col * 4;
      const unsigned char* b = shotData + (y + row) * shotStride + (x + col) * 4;
      bool same = true;
      for (int ch = 0; ch < 3; ++ch) same = same && std::abs(int{a[ch]} - int{b[ch]}) <= 3;
      matching += same ? 1 : 0;
    }
  return static_cast<double>(matching) /
         (static_cast<double>(region.right - region.left) * (region.bottom - region.top));
}
