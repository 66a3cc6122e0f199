// The value bubble: one per editor, drawn above everything, showing a control's value as text in
// a rounded box that points at the control. Shown by a control's action function while the user
// changes it; hidden when the mouse is released, or after about a second when the change came
// from the wheel. It never takes the mouse.
#pragma once

#include <string>

#include "framework/graphics/IColor.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IText.h"

class IBubbleControl : public IControl {
 public:
  static constexpr float kArrowSize = 6.0f;        // logical pixels from the box to the tip
  static constexpr float kPadding = 4.0f;          // left and right of the text
  static constexpr float kVerticalPadding = 1.0f;  // above and below it

  explicit IBubbleControl(const IText& text = IText{}, const IColor& fill = COLOR_WHITE,
                          const IColor& outline = COLOR_BLACK, float roundness = 5.0f);

  void Draw(IGraphics& g) override;

  // Shows `str` in a box of at least minWidth x minHeight content, its pointer at x, y.
  void Show(IControl* caller, float x, float y, const std::string& str, EDirection direction,
            float minWidth, float minHeight);
  void Hide();
  // Hides the bubble after `ticks` redraw ticks (0: keep it).
  void HideAfterTicks(int ticks) { mTicksLeft = ticks; }
  // One redraw tick.
  void Tick();

  bool IsShown() const { return mCaller != nullptr; }
  IControl* GetCaller() const { return mCaller; }
  const std::string& GetText() const { return mStr; }
  const IText& GetTextStyle() const { return mText; }
  const IColor& GetFill() const { return mFill; }
  const IColor& GetOutline() const { return mOutline; }
  float GetRoundness() const { return mRoundness; }
  // The box and the pointer's tip of the bubble shown now.
  const IRECT& GetBox() const { return mBox; }

 private:
  IText mText;
  IColor mFill;
  IColor mOutline;
  float mRoundness;
  IControl* mCaller = nullptr;
  std::string mStr;
  IRECT mBox;
  float mTipX = 0.0f;
  float mTipY = 0.0f;
  int mTicksLeft = 0;
};

// The action function that shows the bubble vertically above a control: at the middle of its top
// edge, at least 50 x 20 pixels, with the parameter's display text followed by a blank and its
// unit text when it has one.
void ShowBubbleVerticalActionFunc(IControl* caller);
