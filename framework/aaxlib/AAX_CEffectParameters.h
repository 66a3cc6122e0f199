// The module-side base of an effect's parameters object: keeps the registered host parameters in
// registration order, answers the host's parameter queries, forwards host changes to the effect
// through UpdateParameterNormalizedValue, counts the effect's own state changes and offers no
// chunks unless a subclass does. Each live object counts towards ACFCanUnloadNow.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "framework/aaxlib/AAX_IEffect.h"

class AAX_CEffectParameters : public AAX_IEffectParameters {
 public:
  AAX_CEffectParameters();
  ~AAX_CEffectParameters() override;
  AAX_CEffectParameters(const AAX_CEffectParameters&) = delete;
  AAX_CEffectParameters& operator=(const AAX_CEffectParameters&) = delete;

  // Instantiation thread: keeps the controller, then runs EffectInit.
  AAX_Result Initialize(const AAX_IController* controller) override;

  int32_t GetNumberOfParameters() const override;
  const AAX_IParameter* GetParameter(int32_t index) const override;
  const AAX_IParameter* FindParameter(AAX_CParamID id) const override;
  AAX_Result GetMasterBypassParameter(std::string* id) const override;
  AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double normalized) override;

  AAX_Result GetNumberOfChunks(int32_t* count) const override;
  AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const override;
  AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* size) const override;
  AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const override;
  AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override;
  AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const override;
  AAX_Result GetNumberOfChanges(int32_t* changes) const override;

 protected:
  // Instantiation thread: register the host parameters, take the sample rate.
  virtual AAX_Result EffectInit() { return AAX_SUCCESS; }
  // Called on the setting thread after a host parameter took a new value.
  virtual void UpdateParameterNormalizedValue(const std::string& /*id*/, double /*normalized*/) {}

  // Instantiation thread; allocates. Parameters are registered once, in the host's order.
  void AddParameter(std::unique_ptr<AAX_IParameter> parameter);
  // Any thread, no lock: sets only the host-side value (nothing is passed on to the effect).
  AAX_Result SetHostSideNormalizedValue(AAX_CParamID id, double normalized);
  void IncrementChangeCount() { mChanges.fetch_add(1, std::memory_order_relaxed); }
  const AAX_IController* Controller() const { return mController; }

 private:
  AAX_IParameter* Find(AAX_CParamID id) const;

  const AAX_IController* mController = nullptr;
  std::vector<std::unique_ptr<AAX_IParameter>> mParameters;
  std::atomic<int32_t> mChanges{0};
};
