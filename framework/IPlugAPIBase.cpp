/*
 * Stores outside edits and restored states in the parameters before calling the plug-in's change
 * hook, so the hook reads the new value.
 */
#include "framework/IPlugAPIBase.h"

void IPlugAPIBase::SetParameterValue(int paramIdx, double normalized, EParamSource source) {
  if (IParam* param = GetParam(paramIdx)) {
    param->SetNormalized(normalized);
    AfterParameterSet(paramIdx, source);
  }
}

void IPlugAPIBase::SetParameterValueInUnits(int paramIdx, double value, EParamSource source) {
  if (IParam* param = GetParam(paramIdx)) {
    param->Set(value);
    AfterParameterSet(paramIdx, source);
  }
}

void IPlugAPIBase::AfterParameterSet(int paramIdx, EParamSource source) {
  DispatchParamChange(paramIdx, source);
  // Reads the value back from the parameter, so the editor gets it rounded and clamped rather than
  // as passed in.
  if (source != kUI) SendParameterValueFromDelegate(paramIdx, GetParam(paramIdx)->GetNormalized());
}

int IPlugAPIBase::RestoreState(const IByteChunk& chunk) {
  const int pos = UnserializeState(chunk, 0);
  // Needed even when pos is -1, as the parameters read before the chunk ended have already
  // changed.
  OnParamReset(kPresetRecall);
  OnRestoreState();
  return pos;
}
