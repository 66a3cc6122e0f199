// Display delegates: turn a host parameter's value into the text a host shows. Stateless after
// construction; any thread; they allocate the returned strings.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

template <class T>
class AAX_IDisplayDelegate {
 public:
  virtual ~AAX_IDisplayDelegate() = default;
  virtual std::string ValueToString(T value) const = 0;
  virtual std::string Name() const = 0;
};

// Two texts, for off and on.
class AAX_CBinaryDisplayDelegate final : public AAX_IDisplayDelegate<bool> {
 public:
  AAX_CBinaryDisplayDelegate(std::string falseText, std::string trueText)
      : mFalse(std::move(falseText)), mTrue(std::move(trueText)) {}
  std::string ValueToString(bool value) const override { return value ? mTrue : mFalse; }
  std::string Name() const override {
    return "AAX_CBinaryDisplayDelegate(\"" + mFalse + "\", \"" + mTrue + "\")";
  }

 private:
  std::string mFalse;
  std::string mTrue;
};

// The number with `Precision` decimals, followed by `SpaceAfter` spaces (before a unit).
template <class T, int Precision = 2, int SpaceAfter = 0>
class AAX_CNumberDisplayDelegate final : public AAX_IDisplayDelegate<T> {
 public:
  std::string ValueToString(T value) const override {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", Precision, static_cast<double>(value));
    return std::string(text) + std::string(SpaceAfter, ' ');
  }
  std::string Name() const override {
    return "AAX_CNumberDisplayDelegate(" + std::to_string(Precision) + " decimals)";
  }
};

// Another delegate's text followed by a unit text.
template <class T>
class AAX_CUnitDisplayDelegateDecorator final : public AAX_IDisplayDelegate<T> {
 public:
  AAX_CUnitDisplayDelegateDecorator(std::unique_ptr<AAX_IDisplayDelegate<T>> inner,
                                    std::string unit)
      : mInner(std::move(inner)), mUnit(std::move(unit)) {}
  std::string ValueToString(T value) const override { return mInner->ValueToString(value) + mUnit; }
  std::string Name() const override {
    return "AAX_CUnitDisplayDelegateDecorator(\"" + mUnit + "\", " + mInner->Name() + ")";
  }

 private:
  std::unique_ptr<AAX_IDisplayDelegate<T>> mInner;
  std::string mUnit;
};
