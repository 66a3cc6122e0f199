// The resize handle: a right triangle in the editor's bottom-right corner whose side is `size`
// screen pixels at any draw scale (its rectangle is recomputed on every re-scale). Dragging it
// sets the draw scale to the smaller of s * x / x0 and s * y / y0 (s the current
// scale, x0, y0 the press position, x, y the pointer, all logical), which keeps the corner under
// the pointer. A double-click returns to scale 1.0 at the plug-in's own size.
#pragma once

#include "framework/graphics/IColor.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"

class ICornerResizerControl : public IControl {
 public:
  ICornerResizerControl(IGraphics& graphics, float size, const IColor& color,
                        const IColor& mouseOverColor, const IColor& dragColor);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnRescale() override;

  bool IsResizing() const { return mResizing; }
  // The colour it is drawn in now.
  const IColor& CurrentColor() const;

 private:
  IGraphics& mGraphics;
  float mSize;
  IColor mColor;
  IColor mMouseOverColor;
  IColor mDragColor;
  bool mResizing = false;
  float mPressX = 0.0f;
  float mPressY = 0.0f;
};
