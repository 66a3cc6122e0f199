/*
 * Turns mouse gestures into normalized values for the bound parameter. A press stores the current
 * value and opens an edit with the host, drag events add up pixels against that stored value, and
 * the release closes the edit. The wheel works without that drag state. Both ways end in
 * SetValueFromUserInput, so the knob must be attached to an editor before it gets mouse events.
 */
#include "framework/graphics/IBKnobControl.h"

#include <algorithm>
#include <cmath>

#include "framework/IGEditorDelegate.h"

IBKnobControl::IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx,
                             EDirection direction, double gearing)
    : IBitmapControl(x, y, bitmap, paramIdx), mDirection(direction), mGearing(gearing) {}

void IBKnobControl::OnMouseDown(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {
  GetUI()->HideMouseCursor(true);
  mDragBase = GetValue();
  mDragPixels = 0.0;
  mDragGearing = 0.0;
  GetUI()->GetDelegate().BeginInformHostOfParamChangeFromUI(GetParamIdx());
}

void IBKnobControl::OnMouseUp(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {
  GetUI()->HideMouseCursor(false);
  GetUI()->GetDelegate().EndInformHostOfParamChangeFromUI(GetParamIdx());
  SetDirty();
}

void IBKnobControl::OnMouseDrag(float /*x*/, float /*y*/, float dX, float dY,
                                const IMouseMod& mod) {
  const bool vertical = mDirection == EDirection::Vertical;
  // Upwards (negative dy) or rightwards turns the knob up.
  const double pixels = vertical ? dY : -dX;
  const double extent = vertical ? GetRECT().H() : GetRECT().W();
  const double gearing = mod.Fine() ? mGearing * kFineGearingFactor : mGearing;

  // An empty rectangle would make the divisions below divide by zero.
  if (extent <= 0.0) return;
  if (gearing != mDragGearing) {
    // Folds the movement so far into the base at the old gearing, so a modifier pressed in
    // mid-drag causes no jump. With extent 50, gearing 4 and base 0.5, 20 pixels up give 0.5 + 20
    // / 200 = 0.6 as the new base.
    if (mDragGearing != 0.0) mDragBase -= mDragPixels / (extent * mDragGearing);
    mDragPixels = 0.0;
    mDragGearing = gearing;
  }
  mDragPixels += pixels;
  double drag = mDragBase - mDragPixels / (extent * gearing);
  if (drag < 0.0 || drag > 1.0) {
    // Beyond an end the drag stops there, so the first movement back moves the value at once.
    drag = std::clamp(drag, 0.0, 1.0);
    mDragBase = drag;
    mDragPixels = 0.0;
  }
  SetValueFromUserInput(Quantised(drag));
}

void IBKnobControl::OnMouseWheel(float /*x*/, float /*y*/, const IMouseMod& mod, int notches) {
  if (notches == 0) return;
  const IParam* param = GetParam();
  double value;
  if (param && param->GetStepped() && param->GetStep() > 0.0) {
    // One whole step per event, whatever the number of notches.
    const double step = param->GetStep();
    // Rounding first puts a value between steps back on the grid: with step 1, 2.4 becomes 2 and
    // then 3 or 1.
    double units = std::round(param->FromNormalized(GetValue()) / step) * step;
    units += notches > 0 ? step : -step;
    value = param->ToNormalized(std::clamp(units, param->GetMin(), param->GetMax()));
  } else {
    value = GetValue() + notches * (mod.Fine() ? kFineWheelStep : kWheelStep);
  }
  SetValueFromUserInput(std::clamp(value, 0.0, 1.0));
}

double IBKnobControl::Quantised(double normalized) const {
  const IParam* param = GetParam();
  if (!param || !param->GetStepped()) return normalized;
  return param->ToNormalized(param->Constrain(param->FromNormalized(normalized)));
}
