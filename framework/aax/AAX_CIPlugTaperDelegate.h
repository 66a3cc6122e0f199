// The framework's taper: a host position maps to a value through the framework parameter's own
// shape (e.g. a power curve), and values are constrained as the parameter constrains them. Holds
// a reference to the parameter, which must outlive it. Any thread, no allocation.
#pragma once

#include "framework/IParam.h"
#include "framework/aaxlib/AAX_TaperDelegates.h"

class AAX_CIPlugTaperDelegate final : public AAX_ITaperDelegate<double> {
 public:
  explicit AAX_CIPlugTaperDelegate(const IParam& param) : mParam(param) {}
  double NormalizedToReal(double normalized) const override {
    return mParam.Constrain(mParam.FromNormalized(normalized));
  }
  double RealToNormalized(double value) const override { return mParam.ToNormalized(value); }
  double ConstrainRealValue(double value) const override { return mParam.Constrain(value); }
  std::string Name() const override { return "AAX_CIPlugTaperDelegate"; }

 private:
  const IParam& mParam;
};
