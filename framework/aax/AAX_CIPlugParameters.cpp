/*
 * Unpacks the algorithm context, an array of pointers indexed by IPlugAAXField, and passes the
 * block to RenderAudio of the object in the private-data field.
 */
#include "framework/aax/AAX_CIPlugParameters.h"

void AAX_CIPlugParameters::StaticRenderAudio(void* const* fields) {
  // The slot must hold the very pointer GetAlgorithmPrivateData returns, because a cast from void*
  // cannot adjust between base classes.
  auto* effect = static_cast<AAX_CIPlugParameters*>(fields[kIPlugField_PrivateData]);
  const auto* inputs = static_cast<const float* const*>(fields[kIPlugField_AudioIn]);
  auto* outputs = static_cast<float* const*>(fields[kIPlugField_AudioOut]);
  const int32_t frames = *static_cast<const int32_t*>(fields[kIPlugField_BufferLength]);
  const int32_t nInputs = *static_cast<const int32_t*>(fields[kIPlugField_InputChannels]);
  const int32_t nOutputs = *static_cast<const int32_t*>(fields[kIPlugField_OutputChannels]);
  effect->RenderAudio(inputs, nInputs, outputs, nOutputs, frames);
}
