/*
 * Ties a bitmap to a control's rectangle and turns the control's value into the frame to draw.
 */
#include "framework/graphics/IBitmapControl.h"

#include <algorithm>

#include "framework/graphics/IGraphics.h"

IBitmapControl::IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx)
    : IControl(
          IRECT::MakeXYWH(x, y, static_cast<float>(bitmap.FW()), static_cast<float>(bitmap.FH())),
          paramIdx),
      mBitmap(bitmap) {}

IBitmapControl::IBitmapControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx)
    : IControl(bounds, paramIdx), mBitmap(bitmap) {}

void IBitmapControl::Draw(IGraphics& g) {
  g.DrawBitmapFrame(mBitmap, GetRECT(), CurrentFrame());
}

// Adding 0.5 before truncation rounds to the nearest frame: with 5 frames, 0.6 gives 1 + int(2.9)
// = 3, which is index 2.
int IBitmapControl::FrameForValue(double value, int nFrames) {
  if (nFrames <= 1) return 0;
  // Frames counted from 1: 1 + int(0.5 + v * (N - 1)), limited to 1 .. N.
  const int frame = 1 + static_cast<int>(0.5 + value * (nFrames - 1));
  return std::clamp(frame, 1, nFrames) - 1;
}
