/*
 * Joins the plug-in's parameters to host-side parameter objects and keeps the two in step.
 * EffectInit registers the host side and prepares the processor; after that, host changes arrive
 * through UpdateParameterNormalizedValue, editor changes go out through SendParameterValueFromUI,
 * and SetChunk rewrites both sides. These paths share one mapping, the index plus one written as
 * text. GetChunkSize and GetChunk use what SerializeState writes, and CompareActiveChunk reads
 * such bytes by position.
 */
#include "framework/aax/IPlugAAX.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/aax/AAX_CIPlugTaperDelegate.h"
#include "framework/StateChunkLayout.h"
#include "framework/aaxlib/AAX_CParameter.h"

namespace {

constexpr char kMasterBypassQueryID[] = "MasterBypassID";
constexpr double kCompareTolerance = 0.00001;

}  // namespace

IPlugAAX::IPlugAAX(const InstanceInfo& /*info*/, const Config& config)
    : IPlugAPIBase(config), IPlugProcessor(config) {}

void IPlugAAX::SetHost(const char* name, int version) {
  mHostName = name ? name : "";
  mHostVersion = version;
}

// When no number can be read, or it overflows int, from_chars leaves the 0 in place and the result
// is -1, which the caller has to reject. "3" gives 2, and "12x" gives 11 because reading stops at
// the first other character.
int IPlugAAX::ParamIdxFromID(const std::string& id) {
  int number = 0;
  std::from_chars(id.data(), id.data() + id.size(), number);
  return number - 1;
}

AAX_Result IPlugAAX::GetMasterBypassParameter(std::string* id) const {
  if (!id) return AAX_ERROR_INVALID_ARGUMENT;
  *id = FindParameter(kMasterBypassQueryID) ? kMasterBypassQueryID : "";
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::EffectInit() {
  if (mHostName.empty()) SetHost("ProTools", 0);

  GetMasterBypassParameter(&mMasterBypassID);
  auto bypass = std::make_unique<AAX_CParameter<bool>>(
      mMasterBypassID, "Master Bypass", false, std::make_unique<AAX_CBinaryTaperDelegate>(),
      std::make_unique<AAX_CBinaryDisplayDelegate>("bypass", "on"), true);
  bypass->SetNumberOfSteps(2);
  bypass->SetType(AAX_EParameterType::Discrete);
  AddParameter(std::move(bypass));

  for (int i = 0; i < NParams(); ++i) {
    // For a double parameter the taper below keeps a reference to this object, so it must not be
    // replaced while the host parameter exists.
    const IParam& param = *GetParam(i);
    const std::string id = std::to_string(i + 1);
    std::unique_ptr<AAX_IParameter> hostParam;
    if (param.Type() == IParam::kTypeDouble) {
      auto p = std::make_unique<AAX_CParameter<double>>(
          id, param.GetName(), param.GetDefault(), std::make_unique<AAX_CIPlugTaperDelegate>(param),
          std::make_unique<AAX_CUnitDisplayDelegateDecorator<double>>(
              std::make_unique<AAX_CNumberDisplayDelegate<double, 2, 0>>(), param.GetLabel()),
          param.GetCanAutomate());
      p->SetNumberOfSteps(128);
      p->SetType(AAX_EParameterType::Continuous);
      hostParam = std::move(p);
    } else {
      // Integer parameters (our framework declares no two-state or enumerated kinds).
      auto p = std::make_unique<AAX_CParameter<int32_t>>(
          id, param.GetName(), static_cast<int32_t>(param.GetDefault()),
          std::make_unique<AAX_CLinearTaperDelegate<int32_t>>(static_cast<int32_t>(param.GetMin()),
                                                              static_cast<int32_t>(param.GetMax())),
          std::make_unique<AAX_CUnitDisplayDelegateDecorator<int32_t>>(
              std::make_unique<AAX_CNumberDisplayDelegate<int32_t, 0, 0>>(), param.GetLabel()),
          param.GetCanAutomate());
      p->SetNumberOfSteps(128);
      p->SetType(AAX_EParameterType::Continuous);
      hostParam = std::move(p);
    }
    AddParameter(std::move(hostParam));
  }

  // The host's rate when it tells one, else the rate we have.
  float sampleRate = 0.0f;
  // The && chain asks only a controller that exists; if there is none or it fails, the 0 in
  // sampleRate is not used.
  const bool told = Controller() && Controller()->GetSampleRate(&sampleRate) == AAX_SUCCESS;
  Prepare(told ? static_cast<double>(sampleRate) : GetSampleRate());
  return AAX_SUCCESS;
}

void IPlugAAX::UpdateParameterNormalizedValue(const std::string& id, double normalized) {
  if (id == mMasterBypassID) {
    // The bypass has two states, so the host's position is cut at the middle: 0.5 is on, 0.49 is
    // off.
    SetBypassed(normalized >= 0.5);
    return;
  }
  const int paramIdx = ParamIdxFromID(id);
  // Identifiers that yield -1 or a number past the last parameter are dropped here without a
  // report.
  if (paramIdx >= 0 && paramIdx < NParams()) SetParameterValue(paramIdx, normalized, kHost);
}

void IPlugAAX::SendParameterValueFromUI(int paramIdx, double normalized) {
  if (!GetParam(paramIdx)) return;
  SetHostSideNormalizedValue(std::to_string(paramIdx + 1).c_str(), normalized);
  SetParameterValue(paramIdx, normalized, kUI);
}

void IPlugAAX::RenderAudio(const float* const* inputs, int nInputs, float* const* outputs,
                           int nOutputs, int nFrames) {
  // This framework's promise to module hosts: a block longer than any before it resets the
  // plug-in here, on the audio thread, before it is processed. The processor's buffers are fixed,
  // so the longer block is processed in pieces and nothing grows.
  if (!GetBypassed() && nFrames > mLongestBlockFrames) {
    // Once 1024 is recorded, further blocks of 1024 or fewer frames go straight through. A longer
    // block under bypass is not recorded, so the first one of that length after bypass ends still
    // triggers the reset.
    mLongestBlockFrames = nFrames;
    Prepare(GetSampleRate());
  }
  ProcessBuffers(inputs, nInputs, outputs, nOutputs, nFrames);
}

AAX_Result IPlugAAX::GetNumberOfChunks(int32_t* count) const {
  if (!count) return AAX_ERROR_INVALID_ARGUMENT;
  *count = 1;
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const {
  if (!id) return AAX_ERROR_INVALID_ARGUMENT;
  if (index != 0) {
    *id = 0;
    return AAX_ERROR_INVALID_CHUNK_INDEX;
  }
  *id = GetUniqueID();
  return AAX_SUCCESS;
}

// Serialises the whole state just to measure it, so the size fits what GetChunk copies as long as
// the state's layout stays the same between the two calls.
AAX_Result IPlugAAX::GetChunkSize(AAX_CTypeID id, uint32_t* size) const {
  if (!size) return AAX_ERROR_INVALID_ARGUMENT;
  if (id != GetUniqueID()) {
    *size = 0;
    return AAX_ERROR_INVALID_CHUNK_ID;
  }
  IByteChunk state;
  SerializeState(state);
  *size = static_cast<uint32_t>(state.Size());
  return AAX_SUCCESS;
}

// The caller must supply a record with room for GetChunkSize bytes of data; fSize is only written
// here, not read as a capacity.
AAX_Result IPlugAAX::GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const {
  if (id != GetUniqueID()) return AAX_ERROR_INVALID_CHUNK_ID;
  if (!chunk) return AAX_ERROR_INVALID_ARGUMENT;
  IByteChunk state;
  SerializeState(state);
  chunk->fChunkID = id;
  chunk->fSize = state.Size();
  if (state.Size() > 0)
    std::memcpy(AAX_ChunkData(chunk), state.GetData(), static_cast<size_t>(state.Size()));
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) {
  if (id != GetUniqueID()) return AAX_ERROR_INVALID_CHUNK_ID;
  if (!chunk) return AAX_ERROR_INVALID_ARGUMENT;

  IByteChunk state;
  try {
    state.PutBytes(AAX_ChunkData(chunk), std::max<int32_t>(chunk->fSize, 0));
  } catch (const std::bad_alloc&) {
    return AAX_ERROR_NO_MEMORY;  // nothing has changed yet
  }

  UnserializeState(state, 0);  // a short chunk is read as far as it goes
  OnParamReset(kPresetRecall);
  // Runs over all parameters, not just those the chunk reached, so the host side also matches the
  // plug-in after a short chunk.
  for (int i = 0; i < NParams(); ++i)
    SetHostSideNormalizedValue(std::to_string(i + 1).c_str(), GetParam(i)->GetNormalized());
  OnRestoreState();
  IncrementChangeCount();
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const {
  if (!chunk || !isEqual) return AAX_ERROR_INVALID_ARGUMENT;
  *isEqual = true;
  if (chunk->fChunkID != GetUniqueID()) return AAX_SUCCESS;

  // With two parameters this is 12 + 2 * 8 = 28 bytes. A longer chunk passes, and its extra bytes
  // are ignored.
  const int64_t needed = state_chunk::ChunkBytes(NParams());
  if (chunk->fSize < needed) {
    *isEqual = false;  // it cannot hold the current values, and its missing bytes are not read
    return AAX_SUCCESS;
  }
  const uint8_t* data = AAX_ChunkData(chunk);
  for (int i = 0; i < NParams(); ++i) {
    double stored = 0.0;
    // The value at index 1 starts at byte 20, which need not be aligned for a double, hence a copy
    // instead of a pointer cast.
    std::memcpy(&stored, data + state_chunk::ParamOffset(i), sizeof stored);
    const float a = static_cast<float>(GetParam(i)->Value());
    const float b = static_cast<float>(stored);
    // The negated less-than makes a NaN on either side count as different; a plain >= test would
    // let it pass as equal.
    if (!(static_cast<double>(std::fabs(a - b)) < kCompareTolerance)) {
      *isEqual = false;
      break;
    }
  }
  return AAX_SUCCESS;
}
