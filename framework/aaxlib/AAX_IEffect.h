// The run-time interfaces of an effect instance as a host drives it: the host parameters, the
// effect-parameters object (parameters, initialisation, saved-state chunks) and the GUI object.
// The module implements them; the host calls them through these virtual tables only. Each
// operation's comment names its thread and whether it may allocate or lock.
#pragma once

#include <string>

#include "framework/aaxlib/AAX.h"

enum class AAX_EParameterValueType { TwoState, Int32, Float64 };
enum class AAX_EParameterType { Discrete, Continuous };

// One host parameter. Getters: any thread, no allocation except where a string is returned.
class AAX_IParameter {
 public:
  virtual ~AAX_IParameter() = default;
  virtual const std::string& Identifier() const = 0;
  virtual const std::string& Name() const = 0;
  virtual AAX_EParameterValueType ValueType() const = 0;
  virtual bool Automatable() const = 0;
  virtual int32_t NumberOfSteps() const = 0;
  virtual AAX_EParameterType Type() const = 0;
  // Current and default values, normalized (0 to 1) and in the value's own units.
  virtual double GetNormalizedValue() const = 0;
  virtual double GetDefaultNormalizedValue() const = 0;
  virtual double GetValueAsDouble() const = 0;
  virtual double GetDefaultValueAsDouble() const = 0;
  // Any thread, no lock. Sets the host-side value only (through the taper, constrained).
  virtual void SetNormalizedValue(double normalized) = 0;
  // Allocates: the display text of the current value, or of a normalized position.
  virtual std::string GetValueString() const = 0;
  virtual std::string GetValueStringForNormalized(double normalized) const = 0;
  // Allocates: names of the taper and display delegates, for a host's description.
  virtual std::string TaperName() const = 0;
  virtual std::string DisplayName() const = 0;
};

// What the host offers an effect at initialisation.
class AAX_IController {
 public:
  virtual ~AAX_IController() = default;
  virtual AAX_Result GetSampleRate(float* sampleRate) const = 0;
};

class AAX_IEffectParameters {
 public:
  virtual ~AAX_IEffectParameters() = default;

  // Host's instantiation thread; allocates (registers the host parameters). The controller must
  // outlive the effect.
  virtual AAX_Result Initialize(const AAX_IController* controller) = 0;

  // Any thread, no allocation, no lock. Index order is registration order; nullptr when absent.
  virtual int32_t GetNumberOfParameters() const = 0;
  virtual const AAX_IParameter* GetParameter(int32_t index) const = 0;
  virtual const AAX_IParameter* FindParameter(AAX_CParamID id) const = 0;
  // Allocates. The identifier of the parameter that is the host's master bypass.
  virtual AAX_Result GetMasterBypassParameter(std::string* id) const = 0;
  // Any thread, no lock, no allocation on the effect's side. Sets a host parameter and passes it
  // on to the effect; unknown identifiers give AAX_ERROR_INVALID_PARAMETER_ID and change nothing.
  virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double normalized) = 0;

  // Saved-state chunks: the host's calling thread, no lock; size, read and write allocate.
  virtual AAX_Result GetNumberOfChunks(int32_t* count) const = 0;
  virtual AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const = 0;
  virtual AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* size) const = 0;
  // `chunk` must have room for the size GetChunkSize answered.
  virtual AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const = 0;
  virtual AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) = 0;
  virtual AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const = 0;
  // Any thread. How often the effect changed its own state (e.g. by a restored chunk).
  virtual AAX_Result GetNumberOfChanges(int32_t* changes) const = 0;

  // The pointer the host puts into the context's private-data field for the process procedure.
  virtual void* GetAlgorithmPrivateData() = 0;
};

// The editor side of an effect. User-interface thread; opening may allocate.
class AAX_IEffectGUI {
 public:
  virtual ~AAX_IEffectGUI() = default;
  // `effect` is an object the same module created; it must outlive the GUI object.
  virtual AAX_Result Initialize(AAX_IEffectParameters* effect) = 0;
  // Opens the editor in the platform window `parent` (nullptr: a window of its own).
  virtual AAX_Result CreateViewContents(void* parent) = 0;
  virtual AAX_Result DeleteViewContents() = 0;
};
