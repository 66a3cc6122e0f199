/*
 * Holds a control's value and passes its changes on; both the delegate's and the user's values go
 * through SetValue, but only the user's go back out.
 */
#include "framework/graphics/IControl.h"

#include <algorithm>

#include "framework/IGEditorDelegate.h"
#include "framework/graphics/IGraphics.h"

IControl::IControl(const IRECT& bounds, int paramIdx) : mRECT(bounds), mParamIdx(paramIdx) {}

void IControl::SetValue(double normalized) {
  mValue = std::clamp(normalized, 0.0, 1.0);
  SetDirty();
}

void IControl::SetValueFromDelegate(double normalized) {
  SetValue(normalized);
}

void IControl::SetValueFromUserInput(double normalized) {
  SetValue(normalized);
  // Sends the stored value, already limited to 0 .. 1. The action runs afterwards, once the
  // delegate has been told.
  if (mGraphics && mParamIdx != kNoParameter)
    mGraphics->GetDelegate().SendParameterValueFromUI(mParamIdx, mValue);
  if (mAction) mAction(this);
}

const IParam* IControl::GetParam() const {
  if (!mGraphics || mParamIdx == kNoParameter) return nullptr;
  return mGraphics->GetDelegate().GetParam(mParamIdx);
}

void IControl::OnAttached(IGraphics* graphics, int tag, const char* group) {
  mGraphics = graphics;
  mTag = tag;
  // A std::string must not be built from a null pointer.
  mGroup = group ? group : "";
}
