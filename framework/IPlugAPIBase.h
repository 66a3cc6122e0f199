// The host-facing layer over IPluginBase that every format wrapper shares: setting parameters
// from outside (host automation, a command line, tests) and routing the editor's user edits.
#pragma once

#include "framework/IPluginBase.h"

class IPlugAPIBase : public IPluginBase {
 public:
  using IPluginBase::IPluginBase;

  // Any thread. Stores the normalized value in the parameter, calls the plug-in's OnParamChange
  // hook and, unless the edit came from the editor, shows the value in the editor.
  void SetParameterValue(int paramIdx, double normalized, EParamSource source = kHost);
  // The same with a value in the parameter's own units (rounded and clamped by the parameter).
  void SetParameterValueInUnits(int paramIdx, double value, EParamSource source = kHost);

  // Any thread. Reads a saved state from position 0 as far as it goes, then calls the
  // OnParamChange hook for every parameter (source kPresetRecall) and refreshes an open editor.
  // Returns the position after the last byte read, or -1 when the chunk ended early.
  int RestoreState(const IByteChunk& chunk);

  // User-interface thread. Without a host in between the edit is applied at once; format
  // wrappers override this to send it to the host, which sets the parameter in turn.
  void SendParameterValueFromUI(int paramIdx, double normalized) override {
    SetParameterValue(paramIdx, normalized, kUI);
  }

 private:
  void AfterParameterSet(int paramIdx, EParamSource source);
};
