// A control that shows one frame of a filmstrip bitmap, picked from its normalized value: with N
// frames, frame round(v * (N - 1)) counting from 0 (the only frame when N is 1), drawn centred in
// the control's rectangle. Unbound, it is a plain picture (the panel's background).
#pragma once

#include "framework/graphics/IBitmap.h"
#include "framework/graphics/IControl.h"

class IBitmapControl : public IControl {
 public:
  // At x, y, one frame in size.
  IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter);
  IBitmapControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = kNoParameter);

  void Draw(IGraphics& g) override;

  // The frame shown for normalized value `value` with `nFrames` frames, counting from 0.
  static int FrameForValue(double value, int nFrames);
  int CurrentFrame() const { return FrameForValue(GetValue(), mBitmap.N()); }
  const IBitmap& GetBitmap() const { return mBitmap; }

 private:
  IBitmap mBitmap;
};
