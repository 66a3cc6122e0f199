// The framework's plug-in base for our AAX layer: the plug-in's parameters, processor and editor
// delegate joined to an effect-parameters object. At effect initialisation it registers one host
// parameter per plug-in parameter after the host's master bypass; host changes reach the plug-in
// parameters by identifier ("1" is index 0); saved state travels as one chunk named by the
// plug-in's unique id; audio arrives through the framework's render callback.
//
// Threads: EffectInit runs on the host's instantiation thread and allocates; host parameter
// updates run on the setting thread without lock or allocation; the chunk operations run on the
// host's calling thread without a lock and allocate their buffers; RenderAudio runs on the audio
// thread (see IPlugProcessor::ProcessBuffers) without allocating, and resets the plug-in first
// when a block is longer than any before it, as module hosts expect (see RenderAudio);
// SendParameterValueFromUI on the user-interface thread.
#pragma once

#include <string>

#include "framework/IPlugAPIBase.h"
#include "framework/IPlugProcessor.h"
#include "framework/aax/AAX_CIPlugParameters.h"

class IPlugAAX : public IPlugAPIBase, public IPlugProcessor, public AAX_CIPlugParameters {
 public:
  IPlugAAX(const InstanceInfo& info, const Config& config);

  // The host's name and version, when the host told them before initialisation.
  void SetHost(const char* name, int version);
  const std::string& GetHostName() const { return mHostName; }
  int GetHostVersion() const { return mHostVersion; }

  // "MasterBypassID" once a parameter with that identifier is registered, else the empty text.
  AAX_Result GetMasterBypassParameter(std::string* id) const override;

  AAX_Result GetNumberOfChunks(int32_t* count) const override;
  AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const override;
  AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* size) const override;
  AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const override;
  // Restores the state; when the incoming bytes cannot be copied nothing changes and the answer is
  // AAX_ERROR_NO_MEMORY.
  AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override;
  // Compares the parameter values as 32-bit floats (difference below 0.00001); the editor block
  // does not count. A record too short to hold every value is reported not equal.
  AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const override;

  // EffectInit prepares for the host's rate. A block longer than any before it (the first
  // measure being kPieceFrames), unless the master bypass is on, resets the plug-in first, here on
  // the audio thread; it allocates nothing, as the processor's buffers are fixed.
  void RenderAudio(const float* const* inputs, int nInputs, float* const* outputs, int nOutputs,
                   int nFrames) override;

  // An editor edit goes to the host-side parameter too, so the host's view stays current.
  void SendParameterValueFromUI(int paramIdx, double normalized) override;

 protected:
  AAX_Result EffectInit() override;
  void UpdateParameterNormalizedValue(const std::string& id, double normalized) override;

 private:
  // The decimal text minus 1 ("" reads as 0, giving -1).
  static int ParamIdxFromID(const std::string& id);
  std::string mHostName;
  int mHostVersion = 0;
  // The longest block rendered so far (RenderAudio resets the plug-in on a longer one).
  int mLongestBlockFrames = kPieceFrames;
  std::string mMasterBypassID;
};
