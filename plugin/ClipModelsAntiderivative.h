// The clip models with antiderivative anti-aliasing, for the oversampled clip stage. The curve
// is the model's whole composite curve of the driven sample u = drive * x, exactly as ClipSample
// evaluates it: the model's curve (chosen by the sign bit, for MOSSEL and KREVO) and its fixed
// factor. Drive is never negative, so u carries the sign bit of x and the choice by the sign of
// u is ClipSample's choice by the sign of x.
//
// The chain runs the antiderivative form at factors 4 and 8 only (OversampledClipSample). Its
// mean over one oversampled step acts as a short box filter: at 2x it would take 0.6 dB off the
// harmonics near 20 kHz and 2 dB off a clean 20 kHz tone, at 4x it takes 0.15 and 0.5 dB, at 8x
// 0.04 and 0.1 dB. Factor 1 keeps the plain curve, bit for bit, and factor 2 the plain curve at
// the oversampled rate.
#pragma once

#include <cmath>

#include "dsp/AntiderivativeCurve.h"
#include "dsp/ClipCurveIntegrals.h"
#include "dsp/Oversampler.h"
#include "plugin/ClipModels.h"

// An antiderivative of the composite curve g(u) = ClipSample(model, 1, u): even in u for the
// symmetric models, and for MOSSEL and KREVO each side's integral from 0, scaled by its factor
// (both sides are 0 at u = 0, so they join there). From the model table (ClipModels.h).
inline double ClipIntegral(int model, double u) noexcept {
  return clip_models::kComposites<true>[clip_models::Checked(model)](u, u);
}

// The composite curve of one model, as a shape for AntiderivativeCurve.
struct ClipModelShape {
  int model = kTavik;
  double value(double u) const noexcept { return ClipSample(model, 1.0, u); }
  double integral(double u) const noexcept { return ClipIntegral(model, u); }
};

// One channel's clip curve with antiderivative anti-aliasing: the curve argument of the
// channel's Oversampler::step, called with the conditioned sample x (before the drive); in the
// chain through OversampledClipSample. It keeps the previous driven sample, so give each channel
// its own, and clear() it whenever its oversampler is cleared or set to another factor.
class AntialiasedClip {
 public:
  // Delay at low frequencies, in oversampled samples.
  static constexpr double kDelaySamples = AntiderivativeCurve<ClipModelShape>::kDelaySamples;

  // Audio thread, once per frame before the oversampler's step: the frame's Model index and
  // drive. A new model takes over from the previous driven sample without a jump.
  void set(int model, double drive) noexcept {
    if (model != curve_.shape().model) curve_.setShape(ClipModelShape{model});
    drive_ = drive;
  }
  // Audio thread. One oversampled conditioned sample x in, the clipped sample out.
  double operator()(double x) noexcept { return curve_(drive_ * x); }

  // Audio thread.
  void clear() noexcept { curve_.clear(); }
  bool finite() const noexcept { return curve_.finite(); }

 private:
  AntiderivativeCurve<ClipModelShape> curve_;
  double drive_ = 0.0;
};

// The lowest factor that runs the antiderivative form.
inline constexpr int kAntiderivativeFromFactor = 4;

// Audio thread. One channel's clip stage for one host-rate frame at the oversampler's factor:
// exactly ClipSample at factor 1 (the oversampler and `clip` untouched), the plain curve through
// the oversampler at 2, the antiderivative form through it at 4 and 8.
inline double OversampledClipSample(Oversampler& oversampler, AntialiasedClip& clip, int model,
                                    double drive, double x) noexcept {
  if (oversampler.factor() < kAntiderivativeFromFactor)
    return oversampler.step(x, [&](double v) { return ClipSample(model, drive, v); });
  clip.set(model, drive);
  return oversampler.step(x, clip);
}

// The delay of OversampledClipSample's clip stage at low frequencies in host frames: the
// oversampler's filters plus, at 4 and 8, the antiderivative form's half oversampled sample.
// Rounded to whole frames it is Oversampler::latencyFrames(factor) at every factor (0, 4, 5 and
// 6 frames): the extra 1/8 and 1/16 frame moves neither figure across a half.
inline double OversampledClipGroupDelayFrames(int factor) noexcept {
  const int f = Oversampler::supportedFactor(factor);
  const double curve = f >= kAntiderivativeFromFactor ? AntialiasedClip::kDelaySamples / f : 0.0;
  return Oversampler::groupDelayFrames(f) + curve;
}
inline int OversampledClipLatencyFrames(int factor) noexcept {
  return static_cast<int>(std::lround(OversampledClipGroupDelayFrames(factor)));
}
