/*
 * Plays the host for one effect instance built from a recorded description. Create runs the
 * module's creation procedure, sizes the context array from the component's fields and initialises
 * the effect; Render then fills that array and calls the process procedure for each block. State
 * travels as byte vectors wrapped in AAX_CChunkRecord. The editor is made on the first OpenEditor.
 * The effect descriptor is held by pointer and must outlive the instance.
 */
#include "framework/aaxhost/AAX_CHostEffect.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

class FixedRateController final : public AAX_IController {
 public:
  explicit FixedRateController(float sampleRate) : mSampleRate(sampleRate) {}
  AAX_Result GetSampleRate(float* sampleRate) const override {
    if (!sampleRate) return AAX_ERROR_INVALID_ARGUMENT;
    *sampleRate = mSampleRate;
    return AAX_SUCCESS;
  }

 private:
  float mSampleRate;
};

}  // namespace

// One buffer holds the header, built at its start, and capacity bytes for the data. mStorage has
// to be declared before mHeader, because members are initialised in declaration order and the
// header is placed in that storage.
AAX_CChunkRecord::AAX_CChunkRecord(AAX_CTypeID id, size_t capacity)
    : mStorage(new unsigned char[sizeof(AAX_SPlugInChunk) + capacity]),
      mHeader(new (mStorage.get()) AAX_SPlugInChunk{id, 0}),
      mCapacity(capacity) {}

AAX_CChunkRecord AAX_CChunkRecord::FromBytes(AAX_CTypeID id, const std::vector<uint8_t>& bytes) {
  AAX_CChunkRecord record(id, bytes.size());
  record.mHeader->fSize = static_cast<int32_t>(bytes.size());
  if (!bytes.empty()) std::memcpy(AAX_ChunkData(record.mHeader), bytes.data(), bytes.size());
  return record;
}

std::vector<uint8_t> AAX_CChunkRecord::Bytes() const {
  // A module may have written fSize, so it is limited to what the buffer holds: with a capacity of
  // 28, a size of -5 gives 0 bytes and 100 gives 28.
  const size_t size =
      std::min(static_cast<size_t>(std::max<int32_t>(mHeader->fSize, 0)), mCapacity);
  const uint8_t* data = AAX_ChunkData(mHeader);
  return std::vector<uint8_t>(data, data + size);
}

std::unique_ptr<AAX_CHostEffect> AAX_CHostEffect::Create(const AAX_CEffectDescriptor& effect,
                                                         size_t componentIndex, float sampleRate,
                                                         AAX_Result* result) {
  const auto fail = [result](AAX_Result code) {
    if (result) *result = code;
    return nullptr;
  };
  const AAX_CCreateObjectProc create = effect.ProcPtr(AAX_eProcPtrID_Create_EffectParameters);
  if (!create || componentIndex >= effect.Components().size()) return fail(AAX_ERROR_NULL_OBJECT);

  std::unique_ptr<AAX_CHostEffect> instance(new AAX_CHostEffect());
  instance->mEffect = &effect;
  instance->mComponent = effect.Components()[componentIndex];
  // The procedure must return an AAX_IEffectParameters pointer turned into void*; another base of
  // the same object could have a different address.
  instance->mParameters.reset(static_cast<AAX_IEffectParameters*>(create()));
  if (!instance->mParameters) return fail(AAX_ERROR_NULL_OBJECT);

  const AAX_CPropertyMap& properties = instance->mComponent->Properties();
  instance->mInputChannels =
      AAX_ChannelsOfStemFormat(properties.Get(AAX_eProperty_InputStemFormat, AAX_eStemFormat_None));
  instance->mOutputChannels = AAX_ChannelsOfStemFormat(
      properties.Get(AAX_eProperty_OutputStemFormat, AAX_eStemFormat_None));

  int32_t fieldCount = 0;
  // The array is sized by the highest number, not by the count: fields 0 to 6 and 8 need nine
  // slots, and slot 7 stays null.
  for (const AAX_SContextField& f : instance->mComponent->Fields())
    fieldCount = std::max(fieldCount, f.field + 1);
  instance->mFields.assign(static_cast<size_t>(fieldCount), nullptr);

  instance->mController = std::make_unique<FixedRateController>(sampleRate);
  const AAX_Result init = instance->mParameters->Initialize(instance->mController.get());
  if (init != AAX_SUCCESS) return fail(init);
  if (result) *result = AAX_SUCCESS;
  return instance;
}

AAX_CHostEffect::~AAX_CHostEffect() {
  // The GUI is initialised with the parameters object and may call into it while closing, so view
  // and GUI go first.
  CloseEditor();
  mGUI.reset();
  mParameters.reset();
}

AAX_Result AAX_CHostEffect::SetParameter(const std::string& id, double normalized) {
  return mParameters->SetParameterNormalizedValue(id.c_str(), normalized);
}

std::string AAX_CHostEffect::ValueString(const std::string& id) const {
  const AAX_IParameter* parameter = mParameters->FindParameter(id.c_str());
  return parameter ? parameter->GetValueString() : "";
}

void AAX_CHostEffect::Render(float* const* inputs, float* const* outputs, int32_t frames) {
  mFrames = frames;
  // Slots hold addresses even for plain numbers, so the frame and channel counts are passed as
  // pointers to members.
  for (const AAX_SContextField& f : mComponent->Fields()) {
    void*& slot = mFields[static_cast<size_t>(f.field)];
    switch (f.kind) {
      case AAX_EFieldKind::AudioInput:
        slot = const_cast<float**>(inputs);
        break;
      case AAX_EFieldKind::AudioOutput:
        slot = const_cast<float**>(outputs);
        break;
      case AAX_EFieldKind::BufferLength:
        slot = &mFrames;
        break;
      case AAX_EFieldKind::InputChannelCount:
        slot = &mInputChannels;
        break;
      case AAX_EFieldKind::OutputChannelCount:
        slot = &mOutputChannels;
        break;
      case AAX_EFieldKind::PrivateData:
        slot = mParameters->GetAlgorithmPrivateData();
        break;
      case AAX_EFieldKind::TransportNode:
        slot = &mTransport;
        break;
      case AAX_EFieldKind::MIDIInputNode:
      case AAX_EFieldKind::MIDIOutputNode:
        // A process procedure run from here must accept null MIDI nodes.
        slot = nullptr;
        break;
    }
  }
  mComponent->ProcessProc()(mFields.data());
  // Advancing after the call lets a block see the position of its first frame: the second of two
  // 512-frame blocks sees a position 512 higher than the first.
  mTransport.samplePosition += frames;
}

AAX_Result AAX_CHostEffect::ReadChunk(AAX_CTypeID id, std::vector<uint8_t>* bytes) const {
  if (!bytes) return AAX_ERROR_INVALID_ARGUMENT;
  uint32_t size = 0;
  // The size is asked first because GetChunk is not told the record's capacity, so the state must
  // not grow between the two calls. On failure the caller's vector is left as it was.
  if (const AAX_Result r = mParameters->GetChunkSize(id, &size); r != AAX_SUCCESS) return r;
  AAX_CChunkRecord record(id, size);
  if (const AAX_Result r = mParameters->GetChunk(id, record.Get()); r != AAX_SUCCESS) return r;
  *bytes = record.Bytes();
  return AAX_SUCCESS;
}

AAX_Result AAX_CHostEffect::WriteChunk(AAX_CTypeID id, const std::vector<uint8_t>& bytes) {
  const AAX_CChunkRecord record = AAX_CChunkRecord::FromBytes(id, bytes);
  return mParameters->SetChunk(id, record.Get());
}

AAX_Result AAX_CHostEffect::CompareChunk(AAX_CTypeID id, const std::vector<uint8_t>& bytes,
                                         bool* isEqual) const {
  const AAX_CChunkRecord record = AAX_CChunkRecord::FromBytes(id, bytes);
  return mParameters->CompareActiveChunk(record.Get(), isEqual);
}

AAX_Result AAX_CHostEffect::OpenEditor(void* parent) {
  if (!mGUI) {
    const AAX_CCreateObjectProc create = mEffect->ProcPtr(AAX_eProcPtrID_Create_EffectGUI);
    if (!create) return AAX_ERROR_NULL_OBJECT;
    mGUI.reset(static_cast<AAX_IEffectGUI*>(create()));
    if (!mGUI) return AAX_ERROR_NULL_OBJECT;
    if (const AAX_Result r = mGUI->Initialize(mParameters.get()); r != AAX_SUCCESS) {
      // The object is dropped so that the next OpenEditor makes a new one instead of using one
      // that failed to initialise.
      mGUI.reset();
      return r;
    }
  }
  return mGUI->CreateViewContents(parent);
}

AAX_Result AAX_CHostEffect::CloseEditor() {
  // Only the view closes; the GUI object is kept for the next OpenEditor, and closing without a
  // GUI counts as success.
  return mGUI ? mGUI->DeleteViewContents() : AAX_SUCCESS;
}
