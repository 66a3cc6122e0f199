// A plug-in parameter: name, range, step, shape and display texts, and its current value.
//
// Declared once on the constructing thread (the Init functions), then read and written from any
// thread: the value is a single std::atomic<double>, so the audio thread, the host's threads and
// the editor see either the old or the new whole value. Nothing here allocates after Init and
// SetDisplayText.
#pragma once

#include <atomic>
#include <string>
#include <variant>
#include <vector>

class IParam {
 public:
  enum EParamType { kTypeNone, kTypeBool, kTypeInt, kTypeEnum, kTypeDouble };

  enum EFlags {
    kFlagsNone = 0,
    kFlagCannotAutomate = 1 << 0,
    kFlagStepped = 1 << 1,  // every value set is rounded to a multiple of the step, then clamped
  };

  // The unit code a parameter carries when its declaration names none.
  static constexpr int kUnitDefault = 21;

  // Shapes map a normalized position n in [0, 1] to a value in [min, max] and back.
  struct ShapeLinear {};  // v = min + (max - min) * n
  // v = min + (max - min) * n^shape. The square (and its inverse, a square root) is computed
  // with the processor's own operations, which give the same bits on every CPU, where libm's pow
  // may not; other exponents go to libm.
  struct ShapePowCurve {
    double shape;
  };
  using Shape = std::variant<ShapeLinear, ShapePowCurve>;

  IParam() = default;
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", int flags = kFlagsNone, const char* group = "",
                  const Shape& shape = ShapeLinear{}, int unit = kUnitDefault);
  // Integer parameters always carry kFlagStepped with a step of 1.
  void InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label = "",
               int flags = kFlagsNone, const char* group = "");
  // Attaches a text shown instead of the number when the value equals `value`.
  void SetDisplayText(double value, const char* text);

  // Any thread. Rounds to the step when stepped, then clamps to the range.
  void Set(double value) { mValue.store(Constrain(value), std::memory_order_relaxed); }
  // Any thread. Same as Set, returning the value that was replaced.
  double Exchange(double value) {
    return mValue.exchange(Constrain(value), std::memory_order_relaxed);
  }
  void SetNormalized(double normalized) { Set(FromNormalized(normalized)); }
  void SetToDefault() { Set(mDefault); }

  double Value() const { return mValue.load(std::memory_order_relaxed); }
  int Int() const { return static_cast<int>(Value()); }
  bool Bool() const { return Value() >= 0.5; }
  double GetNormalized() const { return ToNormalized(Value()); }

  double Constrain(double value) const;
  double ToNormalized(double value) const;
  double FromNormalized(double normalized) const;

  // The value as the user reads it: its display text, or the number with the step's decimals.
  std::string GetDisplay() const { return GetDisplay(Value()); }
  std::string GetDisplay(double value) const;
  // The display text attached to `value`, or nullptr.
  const char* GetDisplayText(double value) const;
  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  const char* GetDisplayTextAtIdx(int idx, double* value = nullptr) const;

  const char* GetName() const { return mName.c_str(); }
  const char* GetLabel() const { return mLabel.c_str(); }
  const char* GetGroup() const { return mGroup.c_str(); }
  EParamType Type() const { return mType; }
  int GetUnit() const { return mUnit; }
  int GetFlags() const { return mFlags; }
  bool GetStepped() const { return (mFlags & kFlagStepped) != 0; }
  bool GetCanAutomate() const { return (mFlags & kFlagCannotAutomate) == 0; }
  double GetDefault() const { return mDefault; }
  double GetDefault(bool normalized) const {
    return normalized ? ToNormalized(mDefault) : mDefault;
  }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetRange() const { return mMax - mMin; }
  double GetStep() const { return mStep; }
  int GetDisplayPrecision() const { return mDisplayPrecision; }
  const Shape& GetShape() const { return mShape; }

 private:
  struct DisplayText {
    double value;
    std::string text;
  };

  void Init(EParamType type, const char* name, double defaultVal, double minVal, double maxVal,
            double step, const char* label, int flags, const char* group, const Shape& shape,
            int unit);

  EParamType mType = kTypeNone;
  std::string mName;
  std::string mLabel;
  std::string mGroup;
  double mDefault = 0.0;
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  int mFlags = kFlagsNone;
  int mUnit = kUnitDefault;
  int mDisplayPrecision = 0;
  Shape mShape = ShapeLinear{};
  std::vector<DisplayText> mDisplayTexts;
  std::atomic<double> mValue{0.0};
};
