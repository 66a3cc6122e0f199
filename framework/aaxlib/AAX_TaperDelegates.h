// Taper delegates: map a host parameter's normalized position (0 to 1) to its value in its own
// units and back, and constrain values to the range. Stateless after construction; any thread,
// no allocation except Name().
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

template <class T>
class AAX_ITaperDelegate {
 public:
  virtual ~AAX_ITaperDelegate() = default;
  virtual T NormalizedToReal(double normalized) const = 0;
  virtual double RealToNormalized(T value) const = 0;
  virtual T ConstrainRealValue(T value) const = 0;
  virtual std::string Name() const = 0;
};

// Two states: positions from 0.5 up are on.
class AAX_CBinaryTaperDelegate final : public AAX_ITaperDelegate<bool> {
 public:
  bool NormalizedToReal(double normalized) const override { return normalized >= 0.5; }
  double RealToNormalized(bool value) const override { return value ? 1.0 : 0.0; }
  bool ConstrainRealValue(bool value) const override { return value; }
  std::string Name() const override { return "AAX_CBinaryTaperDelegate"; }
};

// A straight line from min (position 0) to max (position 1); integer values round to the nearest.
template <class T>
class AAX_CLinearTaperDelegate final : public AAX_ITaperDelegate<T> {
 public:
  AAX_CLinearTaperDelegate(T minValue, T maxValue) : mMin(minValue), mMax(maxValue) {}

  T NormalizedToReal(double normalized) const override {
    const double n = std::clamp(normalized, 0.0, 1.0);
    const double real = static_cast<double>(mMin) + n * (static_cast<double>(mMax) - mMin);
    if constexpr (std::is_integral_v<T>)
      return ConstrainRealValue(static_cast<T>(std::lround(real)));
    else
      return ConstrainRealValue(static_cast<T>(real));
  }
  double RealToNormalized(T value) const override {
    if (!(mMax > mMin)) return 0.0;
    return (static_cast<double>(ConstrainRealValue(value)) - mMin) /
           (static_cast<double>(mMax) - mMin);
  }
  T ConstrainRealValue(T value) const override { return std::clamp(value, mMin, mMax); }
  std::string Name() const override { return "AAX_CLinearTaperDelegate"; }

 private:
  T mMin;
  T mMax;
};
