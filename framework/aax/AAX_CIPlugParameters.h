// The framework's AAX parameter interface: an effect-parameters object that can render audio
// through the framework's native render callback, and the layout of the algorithm context that
// callback expects (the field numbers every component of a framework plug-in declares).
#pragma once

#include "framework/aaxlib/AAX_CEffectParameters.h"

// Field numbers of the framework's algorithm context.
enum IPlugAAXField : int32_t {
  kIPlugField_AudioIn = 0,
  kIPlugField_AudioOut,
  kIPlugField_BufferLength,
  kIPlugField_InputChannels,
  kIPlugField_OutputChannels,
  kIPlugField_PrivateData,
  kIPlugField_Transport,
  kIPlugField_MIDIIn,
  kIPlugField_MIDIOut,
};

class AAX_CIPlugParameters : public AAX_CEffectParameters {
 public:
  // Audio thread, no allocation for blocks up to the processor's buffer length.
  virtual void RenderAudio(const float* const* inputs, int nInputs, float* const* outputs,
                           int nOutputs, int nFrames) = 0;

  // The process procedure every component names: finds the object in the private-data field.
  static void StaticRenderAudio(void* const* fields);

  void* GetAlgorithmPrivateData() override { return static_cast<AAX_CIPlugParameters*>(this); }
};
