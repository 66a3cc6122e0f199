// IGraphics: routing mouse and key events to the controls.
#include "framework/IGEditorDelegate.h"
#include "framework/graphics/IBubbleControl.h"
#include "framework/graphics/ICornerResizerControl.h"
#include "framework/graphics/IGraphics.h"

namespace {
constexpr int kWheelDeltaPerNotch = 120;
}

// The handle is tested first because it is drawn above the controls. The bubble is never a mouse
// target.
IControl* IGraphics::ControlAt(float x, float y) const {
  if (mCornerResizer && mCornerResizer->GetRECT().Contains(x, y)) return mCornerResizer.get();
  // The last attached is on top.
  for (auto it = mControls.rbegin(); it != mControls.rend(); ++it)
    if (!(*it)->GetIgnoreMouse() && (*it)->GetRECT().Contains(x, y)) return it->get();
  return nullptr;
}

// The host is asked before right-button presses are dropped, so a right press on a bound control
// still reaches it, with Shift as mask 1 + 16 = 17. Each call makes that offer anew, so call this
// once per press and not merely to look up a control.
IControl* IGraphics::PressTarget(float x, float y, const IMouseMod& mod) const {
  IControl* control = ControlAt(x, y);
  if (!control) return nullptr;
  // A bound control first offers the press to the host, for its own shortcuts.
  if (control->GetParamIdx() != IControl::kNoParameter &&
      mDelegate.OfferMousePressToHost(control->GetParamIdx(), mod.HostMask()))
    return nullptr;
  // The controls contribute nothing to a context menu.
  if (mod.R) return nullptr;
  return control;
}

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod) {
  IControl* control = PressTarget(x, y, mod);
  if (!control) return;
  // Captured before the handler runs, so the control already counts as held there. Drags and the
  // release then go to it even when the pointer has left its rectangle.
  mCapturedControl = control;
  control->OnMouseDown(x, y, mod);
}

bool IGraphics::OnKeyDown(float x, float y, EKey key) {
  // The pointer position is only passed along; it does not choose the control.
  for (auto it = mControls.rbegin(); it != mControls.rend(); ++it)
    if ((*it)->OnKeyDown(x, y, key)) return true;
  return false;
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod) {
  IControl* control = mCapturedControl;
  // Released before the handler runs, so the control no longer counts as held inside it.
  mCapturedControl = nullptr;
  if (control) control->OnMouseUp(x, y, mod);
  if (mBubble && mBubble->IsShown()) mBubble->Hide();
  // Drags do not update the hovered control, so it is looked up again where the button was
  // released.
  if (mMouseOverEnabled) UpdateMouseOver(x, y, mod);
}

void IGraphics::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {
  if (mCapturedControl && (dX != 0.0f || dY != 0.0f))
    mCapturedControl->OnMouseDrag(x, y, dX, dY, mod);
}

void IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
  // No capture is set here, so this event alone starts no drag.
  if (IControl* control = PressTarget(x, y, mod)) control->OnMouseDblClick(x, y, mod);
}

void IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod) {
  if (mMouseOverEnabled) UpdateMouseOver(x, y, mod);
}

void IGraphics::OnMouseOut() {
  if (mMouseOverControl) mMouseOverControl->OnMouseOut();
  mMouseOverControl = nullptr;
}

void IGraphics::UpdateMouseOver(float x, float y, const IMouseMod& mod) {
  IControl* control = ControlAt(x, y);
  // The old control is told of the leave before the new one is entered. A control that stays under
  // the pointer gets OnMouseOver again with every move.
  if (control != mMouseOverControl && mMouseOverControl) mMouseOverControl->OnMouseOut();
  mMouseOverControl = control;
  if (control) control->OnMouseOver(x, y, mod);
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, int wheelDelta) {
  // Division truncates towards zero and the remainder is dropped, not saved for the next event:
  // 300 gives 2 notches, -100 gives none.
  const int notches = wheelDelta / kWheelDeltaPerNotch;
  if (notches == 0) return;
  IControl* control = ControlAt(x, y);
  if (control && control != mCornerResizer.get()) control->OnMouseWheel(x, y, mod, notches);
}

void IGraphics::HideMouseCursor(bool hide) {
  mCursorHidden = hide;
  if (mPlatform) mPlatform->SetCursorVisible(!hide);
}
