// A rotary knob drawn from a filmstrip bitmap. Dragging changes its value by -dy / (height x
// gearing) per movement of dy logical pixels (gearing x 10 while Shift or Ctrl is held); a
// stepped parameter moves in whole steps while the drag itself keeps accumulating. The wheel
// moves 0.01 per notch (0.001 fine), or one step for a stepped parameter. Double-clicks do
// nothing. Every change is sent to the host and runs the action function.
#pragma once

#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IGraphics.h"

class IBKnobControl : public IBitmapControl {
 public:
  static constexpr double kDefaultGearing = 4.0;
  static constexpr double kFineGearingFactor = 10.0;
  static constexpr double kWheelStep = 0.01;
  static constexpr double kFineWheelStep = 0.001;

  IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx,
                EDirection direction = EDirection::Vertical, double gearing = kDefaultGearing);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, int notches) override;

  double GetGearing() const { return mGearing; }
  EDirection GetDirection() const { return mDirection; }

 private:
  // The drag value as the parameter takes it: whole steps for a stepped parameter.
  double Quantised(double normalized) const;

  EDirection mDirection;
  double mGearing;
  // The drag value is mDragBase moved by mDragPixels at mDragGearing; whole-pixel drags thus sum
  // exactly. The base moves whenever the gearing changes or the value hits an end.
  double mDragBase = 0.0;
  double mDragPixels = 0.0;
  double mDragGearing = 0.0;
};
