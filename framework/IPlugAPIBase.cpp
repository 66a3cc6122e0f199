#include "framework/IPlugAPIBase.h"

void IPlugAPIBase::SetParameterValue(int paramIdx, double normalized, EParamSource source) {
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  param->SetNormalized(normalized);
  DispatchParamChange(paramIdx, source);
  if (source != kUI) SendParameterValueFromDelegate(paramIdx, param->GetNormalized());
}

int IPlugAPIBase::RestoreState(const IByteChunk& chunk) {
  const int pos = UnserializeState(chunk, 0);
  OnParamReset(kPresetRecall);
  OnRestoreState();
  return pos;
}
