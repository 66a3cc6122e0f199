// A host parameter of value type T (bool, int32_t or double): identifier, name, default, current
// value, taper and display delegates, step count and kind. Constructed on the instantiation
// thread; the value is a std::atomic<T>, so any thread may set and read it without a lock.
#pragma once

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "framework/aaxlib/AAX_DisplayDelegates.h"
#include "framework/aaxlib/AAX_IEffect.h"
#include "framework/aaxlib/AAX_TaperDelegates.h"

template <class T>
class AAX_CParameter final : public AAX_IParameter {
 public:
  AAX_CParameter(std::string identifier, std::string name, T defaultValue,
                 std::unique_ptr<AAX_ITaperDelegate<T>> taper,
                 std::unique_ptr<AAX_IDisplayDelegate<T>> display, bool automatable)
      : mIdentifier(std::move(identifier)),
        mName(std::move(name)),
        mTaper(std::move(taper)),
        mDisplay(std::move(display)),
        mDefault(mTaper->ConstrainRealValue(defaultValue)),
        mAutomatable(automatable),
        mValue(mDefault) {}

  void SetNumberOfSteps(int32_t steps) { mSteps = steps; }
  void SetType(AAX_EParameterType type) { mType = type; }

  const std::string& Identifier() const override { return mIdentifier; }
  const std::string& Name() const override { return mName; }
  AAX_EParameterValueType ValueType() const override {
    if constexpr (std::is_same_v<T, bool>)
      return AAX_EParameterValueType::TwoState;
    else if constexpr (std::is_integral_v<T>)
      return AAX_EParameterValueType::Int32;
    else
      return AAX_EParameterValueType::Float64;
  }
  bool Automatable() const override { return mAutomatable; }
  int32_t NumberOfSteps() const override { return mSteps; }
  AAX_EParameterType Type() const override { return mType; }

  double GetNormalizedValue() const override { return mTaper->RealToNormalized(Value()); }
  double GetDefaultNormalizedValue() const override { return mTaper->RealToNormalized(mDefault); }
  double GetValueAsDouble() const override { return static_cast<double>(Value()); }
  double GetDefaultValueAsDouble() const override { return static_cast<double>(mDefault); }
  void SetNormalizedValue(double normalized) override {
    mValue.store(RealFor(normalized), std::memory_order_relaxed);
  }
  std::string GetValueString() const override { return mDisplay->ValueToString(Value()); }
  std::string GetValueStringForNormalized(double normalized) const override {
    return mDisplay->ValueToString(RealFor(normalized));
  }
  std::string TaperName() const override { return mTaper->Name(); }
  std::string DisplayName() const override { return mDisplay->Name(); }

  T Value() const { return mValue.load(std::memory_order_relaxed); }

 private:
  // A position that is not a number has no place on any taper (an integer taper would round it
  // to whatever the conversion yields, switching a footswitch off); it stands for the default.
  T RealFor(double normalized) const {
    return std::isnan(normalized) ? mDefault : mTaper->NormalizedToReal(normalized);
  }

  std::string mIdentifier;
  std::string mName;
  std::unique_ptr<AAX_ITaperDelegate<T>> mTaper;
  std::unique_ptr<AAX_IDisplayDelegate<T>> mDisplay;
  T mDefault;
  bool mAutomatable;
  int32_t mSteps = 128;
  AAX_EParameterType mType = AAX_EParameterType::Continuous;
  std::atomic<T> mValue;
};
