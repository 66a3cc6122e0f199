// A small host's effect instance: made through creation procedure 0 of a described effect for one
// of its components, initialised at a sample rate, driven by host-parameter identifiers, rendered
// block by block through the component's process procedure with a context built from its field
// list, and saved or restored through the chunk operations. The module must outlive the instance.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/aaxlib/AAX_IEffect.h"
#include "framework/aaxhost/AAX_CCollection.h"

// A chunk record as the host allocates it: the header and exactly `capacity` data bytes after it.
class AAX_CChunkRecord {
 public:
  AAX_CChunkRecord(AAX_CTypeID id, size_t capacity);
  static AAX_CChunkRecord FromBytes(AAX_CTypeID id, const std::vector<uint8_t>& bytes);
  AAX_SPlugInChunk* Get() { return mHeader; }
  const AAX_SPlugInChunk* Get() const { return mHeader; }
  // The data bytes the size field names (never more than the capacity).
  std::vector<uint8_t> Bytes() const;

 private:
  std::unique_ptr<unsigned char[]> mStorage;
  AAX_SPlugInChunk* mHeader;
  size_t mCapacity;
};

class AAX_CHostEffect {
 public:
  // Instantiation thread. nullptr (with `result` set) when the effect has no creation procedure,
  // the procedure makes nothing, the component does not exist or initialisation fails.
  static std::unique_ptr<AAX_CHostEffect> Create(const AAX_CEffectDescriptor& effect,
                                                 size_t componentIndex, float sampleRate,
                                                 AAX_Result* result = nullptr);
  ~AAX_CHostEffect();
  AAX_CHostEffect(const AAX_CHostEffect&) = delete;
  AAX_CHostEffect& operator=(const AAX_CHostEffect&) = delete;

  AAX_IEffectParameters& Parameters() { return *mParameters; }
  const AAX_IEffectParameters& Parameters() const { return *mParameters; }
  int InputChannels() const { return mInputChannels; }
  int OutputChannels() const { return mOutputChannels; }

  // Any thread. Sets a host parameter by identifier.
  AAX_Result SetParameter(const std::string& id, double normalized);
  // The display text of a parameter's current value ("" for an unknown identifier).
  std::string ValueString(const std::string& id) const;

  // Audio thread. `inputs` and `outputs` hold InputChannels() and OutputChannels() buffers of
  // `frames` samples. Allocates nothing.
  void Render(float* const* inputs, float* const* outputs, int32_t frames);

  // Host's calling thread; allocate. Chunk operations by identifier, with host-side records.
  AAX_Result ReadChunk(AAX_CTypeID id, std::vector<uint8_t>* bytes) const;
  AAX_Result WriteChunk(AAX_CTypeID id, const std::vector<uint8_t>& bytes);
  AAX_Result CompareChunk(AAX_CTypeID id, const std::vector<uint8_t>& bytes, bool* isEqual) const;

  // User-interface thread. Makes the GUI object through creation procedure 1 and opens or closes
  // its view.
  AAX_Result OpenEditor(void* parent = nullptr);
  AAX_Result CloseEditor();

 private:
  AAX_CHostEffect() = default;

  const AAX_CEffectDescriptor* mEffect = nullptr;
  const AAX_CComponentDescriptor* mComponent = nullptr;
  std::unique_ptr<AAX_IEffectParameters> mParameters;
  std::unique_ptr<AAX_IEffectGUI> mGUI;
  std::unique_ptr<AAX_IController> mController;
  std::vector<void*> mFields;
  AAX_STransport mTransport;
  int32_t mFrames = 0;
  int32_t mInputChannels = 0;
  int32_t mOutputChannels = 0;
};
