/*
 * Holds a parameter's range, default and present value, and converts among plain values,
 * normalized 0..1 positions and display texts. Init sets the range, step, shape and precision
 * these conversions work from. Constrain snaps and limits a plain value, while ToNormalized and
 * FromNormalized undo each other inside the range, bent by the power curve when the shape has one.
 */
#include "framework/IParam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Decimal places needed to show a multiple of `step`: 0.1 -> 1, 0.01 -> 2, 1 -> 0.
int PrecisionForStep(double step) {
  int precision = 0;
  // Each pass moves the decimal point one place: 0.01 becomes 0.1, then 1, giving 2. The 1e-9
  // margin absorbs rounding just below 1, and the cap of 12 bounds the loop for tiny steps.
  for (double s = step; s > 0.0 && s < 1.0 - 1e-9 && precision < 12; s *= 10.0) ++precision;
  return precision;
}

}  // namespace

void IParam::Init(EParamType type, const char* name, double defaultVal, double minVal,
                  double maxVal, double step, const char* label, int flags, const char* group,
                  const Shape& shape, int unit) {
  mType = type;
  mName = name;
  mLabel = label;
  mGroup = group;
  mMin = minVal;
  mMax = maxVal;
  mStep = step;
  mFlags = flags;
  mShape = shape;
  mUnit = unit;
  mDisplayPrecision = PrecisionForStep(step);
  mDefault = std::clamp(defaultVal, minVal, maxVal);
  // Must follow the range, step and flag assignments, since Constrain reads them.
  mDefault = Constrain(mDefault);
  mValue.store(mDefault, std::memory_order_relaxed);
}

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal,
                        double step, const char* label, int flags, const char* group,
                        const Shape& shape, int unit) {
  Init(kTypeDouble, name, defaultVal, minVal, maxVal, step, label, flags, group, shape, unit);
}

void IParam::InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label,
                     int flags, const char* group) {
  Init(kTypeInt, name, defaultVal, minVal, maxVal, 1.0, label, flags | kFlagStepped, group,
       ShapeLinear{}, kUnitDefault);
}

void IParam::SetDisplayText(double value, const char* text) {
  mDisplayTexts.push_back({value, text});
}

double IParam::Constrain(double value) const {
  // A value that is not a number (say from a damaged saved state) would silence the processing
  // for good; it reads as the default instead.
  if (std::isnan(value)) value = mDefault;
  // Steps count from zero, not from mMin, and the clamp comes last because rounding can leave the
  // range: with step 4 and maximum 10, 10 rounds to 12 and is brought back to 10.
  if (GetStepped() && mStep > 0.0) value = std::round(value / mStep) * mStep;
  return std::clamp(value, mMin, mMax);
}

double IParam::ToNormalized(double value) const {
  if (mMax <= mMin) return 0.0;
  const double linear = std::clamp((value - mMin) / (mMax - mMin), 0.0, 1.0);
  // With range 0..100 and shape 2, 25 becomes 0.25 and then 0.5, which FromNormalized squares back
  // to 25.
  if (const auto* pow = std::get_if<ShapePowCurve>(&mShape))
    return pow->shape == 2.0 ? std::sqrt(linear) : std::pow(linear, 1.0 / pow->shape);
  return linear;
}

double IParam::FromNormalized(double normalized) const {
  if (std::isnan(normalized)) return mDefault;  // no position at all: the default, as in Set
  const double n = std::clamp(normalized, 0.0, 1.0);
  if (const auto* pow = std::get_if<ShapePowCurve>(&mShape))
    return mMin + (mMax - mMin) * (pow->shape == 2.0 ? n * n : std::pow(n, pow->shape));
  return mMin + (mMax - mMin) * n;
}

const char* IParam::GetDisplayText(double value) const {
  // The comparison is exact: a value off by the smallest rounding finds no text, and GetDisplay
  // prints its number instead.
  for (const auto& entry : mDisplayTexts)
    if (entry.value == value) return entry.text.c_str();
  return nullptr;
}

const char* IParam::GetDisplayTextAtIdx(int idx, double* value) const {
  if (idx < 0 || idx >= NDisplayTexts()) return nullptr;
  const auto& entry = mDisplayTexts[static_cast<size_t>(idx)];
  if (value) *value = entry.value;
  return entry.text.c_str();
}

std::string IParam::GetDisplay(double value) const {
  if (const char* text = GetDisplayText(value)) return text;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", mDisplayPrecision, value);
  return buffer;
}
