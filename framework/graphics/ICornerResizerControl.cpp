/*
 * Draws the resize handle and turns its drags into a new draw scale for the whole editor. The
 * press position is the reference for the drag, and Resize does the limiting and calls back
 * OnRescale to put the handle in the new corner.
 */
#include "framework/graphics/ICornerResizerControl.h"

#include <algorithm>

#include "framework/IGEditorDelegate.h"

ICornerResizerControl::ICornerResizerControl(IGraphics& graphics, float size, const IColor& color,
                                             const IColor& mouseOverColor, const IColor& dragColor)
    : IControl(IRECT{}),
      mGraphics(graphics),
      mSize(size),
      mColor(color),
      mMouseOverColor(mouseOverColor),
      mDragColor(dragColor) {
  OnRescale();
}

void ICornerResizerControl::OnRescale() {
  // Dividing by the draw scale cancels the later enlargement: size 20 at scale 2 is 10 logical
  // pixels.
  const float side = mSize / mGraphics.GetDrawScale();
  const IRECT bounds = mGraphics.GetBounds();
  SetRECT({bounds.R - side, bounds.B - side, bounds.R, bounds.B});
}

const IColor& ICornerResizerControl::CurrentColor() const {
  if (mResizing) return mDragColor;
  return GetMouseIsOver() ? mMouseOverColor : mColor;
}

void ICornerResizerControl::Draw(IGraphics& g) {
  const IRECT& r = GetRECT();
  g.FillTriangle(CurrentColor(), r.L, r.B, r.R, r.T, r.R, r.B);
}

void ICornerResizerControl::OnMouseDown(float x, float y, const IMouseMod& /*mod*/) {
  mResizing = true;
  mPressX = x;
  mPressY = y;
  SetDirty();
}

void ICornerResizerControl::OnMouseUp(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {
  mResizing = false;
  SetDirty();
}

void ICornerResizerControl::OnMouseDrag(float x, float y, float /*dX*/, float /*dY*/,
                                        const IMouseMod& /*mod*/) {
  // The press position is a divisor below, so it must be above zero.
  if (!mResizing || mPressX <= 0.0f || mPressY <= 0.0f) return;
  const float s = mGraphics.GetDrawScale();
  // Pressed at 400, 300 and dragged to 500, 330 at scale 1, the quotients are 1.25 and 1.1, and
  // 1.1 is taken. The logical size is passed unchanged. The press position needs no update after a
  // re-scale because it is logical too.
  mGraphics.Resize(mGraphics.Width(), mGraphics.Height(),
                   std::min(s * x / mPressX, s * y / mPressY));
}

void ICornerResizerControl::OnMouseDblClick(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {
  const Config& config = mGraphics.GetDelegate().GetConfig();
  mGraphics.Resize(config.plugWidth, config.plugHeight, 1.0f);
}
