#include "framework/graphics/IBSwitchControl.h"

IBSwitchControl::IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx)
    : IBitmapControl(x, y, bitmap, paramIdx) {}

void IBSwitchControl::OnMouseDown(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {
  const int n = GetBitmap().N();
  if (n < 2) return;
  double value = GetValue() + 1.0 / (n - 1);
  // A little slack so that steps that do not add up exactly still reach the last frame.
  if (value > 1.001) value = 0.0;
  SetValueFromUserInput(value);
}
