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
// the oversampled rate. MOSSEL and KREVO run the second-order form (SecondAntiderivativeCurve.h)
// instead: KREVO's curve jumps from 0 to a third of full scale within 1/142 of input around
// zero, MOSSEL's turns sharply at its knees, and the triangle weighting removes what the box
// leaves of their aliases (their model-table rows give the second antiderivatives). Measured on
// the 997 Hz sine at Drive 5, it gains MOSSEL 21 and 23 dB at 4x and 8x, KREVO 22 and 28 dB.
#pragma once

#include <array>
#include <cmath>

#include "dsp/AntiderivativeCurve.h"
#include "dsp/ClipCurveIntegrals.h"
#include "dsp/SecondAntiderivativeCurve.h"
#include "dsp/Oversampler.h"
#include "plugin/ClipModels.h"

// An antiderivative of the composite curve g(u) = ClipSample(model, 1, u): even in u for the
// symmetric models, and for MOSSEL and KREVO each side's integral from 0, scaled by its factor
// (both sides are 0 at u = 0, so they join there). From the model table (ClipModels.h).
inline double ClipIntegral(int model, double u) noexcept {
  return clip_models::kComposites<clip_models::kIntegral>[clip_models::Checked(model)](u, u);
}
// The integral of ClipIntegral from 0, for the models with a second antiderivative in the model
// table (0 for the others).
inline double ClipSecondIntegral(int model, double u) noexcept {
  return clip_models::kComposites<clip_models::kSecondIntegral>[clip_models::Checked(model)](u, u);
}
// Whether the oversampled clip stage runs the model's second-order antiderivative form.
inline bool UsesSecondOrderForm(int model) noexcept {
  return kClipModelCurves[clip_models::Checked(model)].secondOrder;
}

// The composite curve of one model, as a shape for AntiderivativeCurve and
// SecondAntiderivativeCurve.
struct ClipModelShape {
  int model = kTavik;
  double value(double u) const noexcept { return ClipSample(model, 1.0, u); }
  double integral(double u) const noexcept { return ClipIntegral(model, u); }
  double secondIntegral(double u) const noexcept { return ClipSecondIntegral(model, u); }
};

// One channel's clip curve with antiderivative anti-aliasing: the curve argument of the
// channel's Oversampler::step, called with the conditioned sample x (before the drive); in the
// chain through OversampledClipSample. It keeps the previous driven sample, so give each channel
// its own, and clear() it whenever its oversampler is cleared or set to another factor.
class AntialiasedClip {
 public:
  // Delay at low frequencies, in oversampled samples, of the form the model runs.
  static double DelaySamples(int model) noexcept {
    return UsesSecondOrderForm(model) ? SecondAntiderivativeCurve<ClipModelShape>::kDelaySamples
                                      : AntiderivativeCurve<ClipModelShape>::kDelaySamples;
  }

  // Audio thread, once per frame before the oversampler's step: the frame's Model index and
  // drive. A new model takes over from the previous driven samples without a jump.
  void set(int model, double drive) noexcept {
    if (model != model_) {
      model_ = model;
      second_ = UsesSecondOrderForm(model);
      if (second_) {
        secondOrder_.restart(ClipModelShape{model}, previous_, beforePrevious_);
      } else {
        firstOrder_.restart(ClipModelShape{model}, previous_);
      }
    }
    drive_ = drive;
  }
  // Audio thread. One oversampled conditioned sample x in, the clipped sample out.
  double operator()(double x) noexcept {
    const double u = drive_ * x;
    beforePrevious_ = previous_;
    previous_ = u;
    return second_ ? secondOrder_(u) : firstOrder_(u);
  }

  // Audio thread.
  void clear() noexcept {
    previous_ = beforePrevious_ = 0.0;
    firstOrder_.clear();
    secondOrder_.clear();
  }
  // True while the running form's history is finite.
  bool finite() const noexcept { return second_ ? secondOrder_.finite() : firstOrder_.finite(); }

 private:
  AntiderivativeCurve<ClipModelShape> firstOrder_;
  SecondAntiderivativeCurve<ClipModelShape> secondOrder_;
  int model_ = kTavik;
  bool second_ = false;
  double drive_ = 0.0;
  double previous_ = 0.0;  // the last two driven samples, for a change of form
  double beforePrevious_ = 0.0;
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

// OversampledClipSample for both channels at once, left in lane 0 and right in lane 1: their
// filters run in the oversampler's two lanes, each channel's curve (and its own `clips` entry)
// on its own lane's values, so each lane gives exactly what OversampledClipSample gives.
inline Lanes2 OversampledClipLanes(StereoOversampler& oversampler,
                                   std::array<AntialiasedClip, 2>& clips, int model, double drive,
                                   Lanes2 x) noexcept {
  if (oversampler.factor() < kAntiderivativeFromFactor) {
    return oversampler.step(x, [&](Lanes2 v) {
      return Lanes2{ClipSample(model, drive, v[0]), ClipSample(model, drive, v[1])};
    });
  }
  clips[0].set(model, drive);
  clips[1].set(model, drive);
  return oversampler.step(x, [&](Lanes2 v) { return Lanes2{clips[0](v[0]), clips[1](v[1])}; });
}

// The delay of OversampledClipSample's clip stage at low frequencies in host frames: the
// oversampler's filters plus, at 4 and 8, the antiderivative form's half oversampled sample (a
// whole one for the second-order form of MOSSEL and KREVO). Rounded to whole frames it is
// Oversampler::latencyFrames(factor) at every factor and for every model (0, 3, 5 and 5
// frames): the extra 1/8 or 1/4 frame at 4x (4.75 to 4.87 or 5.00) and 1/16 or 1/8 at 8x (5.30
// to 5.36 or 5.42) moves no figure across a half.
inline double OversampledClipGroupDelayFrames(int factor, int model) noexcept {
  const int f = Oversampler::supportedFactor(factor);
  const double curve =
      f >= kAntiderivativeFromFactor ? AntialiasedClip::DelaySamples(model) / f : 0.0;
  return Oversampler::groupDelayFrames(f) + curve;
}
// The latency reported to hosts, the same for every model.
inline int OversampledClipLatencyFrames(int factor) noexcept {
  return Oversampler::latencyFrames(factor);
}
