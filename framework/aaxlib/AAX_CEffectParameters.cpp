/*
 * Looks up registered parameters by index or identifier and gives the default answers for an
 * effect without chunks. A host change runs from SetParameterNormalizedValue through Find to the
 * parameter and then to the effect's hook, while SetHostSideNormalizedValue stops at the
 * parameter. Nothing here locks, so the list must be complete when EffectInit returns: a later
 * AddParameter could move the vector's storage under a reader.
 */
#include "framework/aaxlib/AAX_CEffectParameters.h"

#include <cstring>

#include "framework/aaxlib/AAX_Registration.h"

AAX_CEffectParameters::AAX_CEffectParameters() {
  AAX_CountLiveObject(+1);
}

AAX_CEffectParameters::~AAX_CEffectParameters() {
  AAX_CountLiveObject(-1);
}

AAX_Result AAX_CEffectParameters::Initialize(const AAX_IController* controller) {
  // Stored first so that an EffectInit override can already query Controller(); a failing
  // EffectInit result goes straight back to the host.
  mController = controller;
  return EffectInit();
}

int32_t AAX_CEffectParameters::GetNumberOfParameters() const {
  return static_cast<int32_t>(mParameters.size());
}

const AAX_IParameter* AAX_CEffectParameters::GetParameter(int32_t index) const {
  if (index < 0 || index >= GetNumberOfParameters()) return nullptr;
  return mParameters[static_cast<size_t>(index)].get();
}

const AAX_IParameter* AAX_CEffectParameters::FindParameter(AAX_CParamID id) const {
  return Find(id);
}

AAX_IParameter* AAX_CEffectParameters::Find(AAX_CParamID id) const {
  if (!id) return nullptr;
  // Scans in registration order, so the first registered of two equal identifiers answers.
  for (const auto& parameter : mParameters)
    if (std::strcmp(parameter->Identifier().c_str(), id) == 0) return parameter.get();
  return nullptr;
}

AAX_Result AAX_CEffectParameters::GetMasterBypassParameter(std::string* id) const {
  if (!id) return AAX_ERROR_INVALID_ARGUMENT;
  id->clear();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(AAX_CParamID id, double normalized) {
  AAX_IParameter* parameter = Find(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  parameter->SetNormalizedValue(normalized);
  // Passes on the value read back, not the argument, so the effect sees what the taper made of it:
  // on an integer range 0 to 4, 0.3 becomes 1.2, rounds to 1 and is passed as 0.25.
  UpdateParameterNormalizedValue(parameter->Identifier(), parameter->GetNormalizedValue());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetHostSideNormalizedValue(AAX_CParamID id, double normalized) {
  AAX_IParameter* parameter = Find(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  parameter->SetNormalizedValue(normalized);
  return AAX_SUCCESS;
}

void AAX_CEffectParameters::AddParameter(std::unique_ptr<AAX_IParameter> parameter) {
  // Takes ownership; the pointer must not be null, since Find dereferences the entries it scans.
  mParameters.push_back(std::move(parameter));
}

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(int32_t* count) const {
  if (!count) return AAX_ERROR_INVALID_ARGUMENT;
  *count = 0;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(int32_t /*index*/, AAX_CTypeID* id) const {
  if (id) *id = 0;
  return AAX_ERROR_INVALID_CHUNK_INDEX;
}

AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID /*id*/, uint32_t* size) const {
  if (size) *size = 0;
  return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID /*id*/, AAX_SPlugInChunk* /*chunk*/) const {
  return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID /*id*/, const AAX_SPlugInChunk* /*chunk*/) {
  return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::CompareActiveChunk(const AAX_SPlugInChunk* /*chunk*/,
                                                     bool* isEqual) const {
  // Without chunks there is no state that could differ, hence equal whatever chunk is given.
  if (!isEqual) return AAX_ERROR_INVALID_ARGUMENT;
  *isEqual = true;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChanges(int32_t* changes) const {
  if (!changes) return AAX_ERROR_INVALID_ARGUMENT;
  *changes = mChanges.load(std::memory_order_relaxed);
  return AAX_SUCCESS;
}
