/*
 * Places, draws and times the value bubble. Show works out the box and stores the caller, and a
 * stored caller is what makes the bubble visible: Draw paints nothing without one, and Hide just
 * clears it. Tick runs an optional countdown that ends in Hide.
 */
#include "framework/graphics/IBubbleControl.h"

#include <algorithm>

IBubbleControl::IBubbleControl(const IText& text, const IColor& fill, const IColor& outline,
                               float roundness)
    : IControl(IRECT{}), mText(text), mFill(fill), mOutline(outline), mRoundness(roundness) {
  SetIgnoreMouse(true);
}

void IBubbleControl::Show(IControl* caller, float x, float y, const std::string& str,
                          EDirection direction, float minWidth, float minHeight) {
  IGraphics* g = caller ? caller->GetUI() : nullptr;
  // The caller's editor supplies the text measure and the bounds, so an unattached caller shows
  // nothing.
  if (!g) return;
  const auto [textW, textH] = g->MeasureText(mText, str);
  const float w = std::max(minWidth, textW + 2.0f * kPadding);
  const float h = std::max(minHeight, textH + 2.0f * kVerticalPadding);
  const IRECT editor = g->GetBounds();

  IRECT box;
  if (direction == EDirection::Vertical) {
    // Above the point; below it when there is no room above.
    const float top = y - kArrowSize - h >= editor.T ? y - kArrowSize - h : y + kArrowSize;
    box = IRECT::MakeXYWH(x - 0.5f * w, top, w, h);
  } else {
    // To the right of the point; to the left when there is no room.
    const float left = x + kArrowSize + w <= editor.R ? x + kArrowSize : x - kArrowSize - w;
    box = IRECT::MakeXYWH(left, y - 0.5f * h, w, h);
  }
  // Keep the box inside the editor; the pointer still points at x, y.
  const float dx = std::max(editor.L - box.L, 0.0f) - std::max(box.R - editor.R, 0.0f);
  const float dy = std::max(editor.T - box.T, 0.0f) - std::max(box.B - editor.B, 0.0f);
  // In an editor 300 wide, a box from 280 to 330 gets dx = -30 and lands at 250 to 300.
  box = IRECT(box.L + dx, box.T + dy, box.R + dx, box.B + dy);

  mCaller = caller;
  mStr = str;
  mBox = box;
  mTipX = x;
  mTipY = y;
  // Drops the countdown of an earlier showing, which could otherwise hide this one too soon.
  mTicksLeft = 0;
  // The rectangle takes in the tip as well as the box, and setting it marks the control for
  // redrawing.
  SetRECT(box.Union(IRECT(x - kArrowSize, y - kArrowSize, x + kArrowSize, y + kArrowSize)));
}

void IBubbleControl::Hide() {
  // A bubble already hidden asks for no redraw.
  if (!mCaller) return;
  mCaller = nullptr;
  mTicksLeft = 0;
  SetDirty();
}

void IBubbleControl::Tick() {
  // At 0 no countdown runs, and the bubble stays until Hide is called.
  if (mTicksLeft > 0 && --mTicksLeft == 0) Hide();
}

void IBubbleControl::Draw(IGraphics& g) {
  if (!mCaller) return;
  g.DrawBubble(mBox, mRoundness, mTipX, mTipY, mFill, mOutline);
  g.DrawText(mText, mStr, mBox);
}

void ShowBubbleVerticalActionFunc(IControl* caller) {
  const IParam* param = caller ? caller->GetParam() : nullptr;
  if (!param || !caller->GetUI()) return;
  std::string text = param->GetDisplay();
  if (param->GetLabel()[0] != '\0') text += std::string(" ") + param->GetLabel();
  const IRECT& bounds = caller->GetRECT();
  caller->GetUI()->ShowBubbleControl(caller, bounds.MW(), bounds.T, text, EDirection::Vertical,
                                     50.0f, 20.0f);
}
