// A switch drawn from a filmstrip bitmap: each left press steps its value by 1 / (frames - 1)
// and wraps to 0 past the end, so a two-frame switch toggles. A double-click counts as one more
// press; dragging and the wheel do nothing.
#pragma once

#include "framework/graphics/IBitmapControl.h"

class IBSwitchControl : public IBitmapControl {
 public:
  IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override { OnMouseDown(x, y, mod); }
};
