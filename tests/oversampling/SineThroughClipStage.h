// A steady 997 Hz sine at -12 dBFS through the pedal's conditioning (pre-tone filter at its
// default tone, DC blocker) and clip stage at 48 kHz, and its spectrum split into harmonics and
// aliases. 997 and 48000 share no factor, so one second holds exactly 997 periods: every
// harmonic below 24 kHz sits on its own 1 Hz bin and every alias (a harmonic above 24 kHz
// folded back) lands between them. Alias energy is what lies off the harmonics (below 20 kHz,
// or over the whole band), relative to the whole signal's energy, through a Kaiser window.
#pragma once

#include <cmath>
#include <complex>
#include <vector>

#include "cli/PlotFft.h"
#include "cli/SineSpectrum.h"
#include "dsp/DcBlocker.h"
#include "dsp/Oversampler.h"
#include "dsp/PreToneFilter.h"
#include "plugin/ClipModels.h"
#include "plugin/ClipModelsAntiderivative.h"

namespace sine_test {

inline constexpr int kRate = 48000;
inline constexpr int kFrequency = 997;
inline constexpr int kAudibleLimit = 20000;
inline constexpr double kDrive = 5.0;

// One second of the conditioned sample x after two seconds of settling.
inline std::vector<double> ConditionedSine(double levelDb = -12.0) {
  const double amplitude = std::pow(10.0, levelDb / 20.0);
  PreToneFilter preTone;
  DcBlocker dcBlocker;
  std::vector<double> out;
  for (long i = 0; i < 3L * kRate; ++i) {
    // The phase index keeps the input exactly periodic.
    const double phase = static_cast<double>((kFrequency * i) % kRate) / kRate;
    preTone.setup(kRate, 0.7);
    const double x = dcBlocker.step(preTone.step(amplitude * std::sin(2.0 * M_PI * phase)));
    if (i >= 2L * kRate) out.push_back(x);
  }
  return out;
}

// How the curve runs at the oversampled rate: as the chain runs it (OversampledClipSample: the
// plain curve at factors 1 and 2, its antiderivative form at 4 and 8), or the plain curve at
// every factor.
enum class Path { kChain, kPlainCurve };

// The clip stage through the oversampler at `factor`; the conditioned second is run twice and
// the second pass kept, so the half-band filters have settled too.
inline std::vector<double> ClipStageOutput(const std::vector<double>& conditioned, int model,
                                           int factor, Path path = Path::kChain) {
  Oversampler oversampler;
  oversampler.setFactor(factor);
  AntialiasedClip clip;
  std::vector<double> out;
  for (int pass = 0; pass < 2; ++pass) {
    out.clear();
    for (const double x : conditioned) {
      if (path == Path::kChain) {
        out.push_back(OversampledClipSample(oversampler, clip, model, kDrive, x));
      } else {
        out.push_back(oversampler.step(x, [&](double v) { return ClipSample(model, kDrive, v); }));
      }
    }
  }
  return out;
}

// The reference: the same clip stage through an ideal resampler. IdealUpsample interpolates the
// periodic conditioned signal exactly (zero-padded spectrum); IdealClipStageOutput runs the
// plain curve on every interpolated value, cuts away everything above 24 kHz and takes every
// factor-th value.
inline std::vector<double> IdealUpsample(const std::vector<double>& conditioned, int factor) {
  using plot_fft::Complex;
  const std::size_t n = conditioned.size(), wide = n * static_cast<std::size_t>(factor);
  const std::vector<Complex> narrow =
      plot_fft::Forward(std::vector<Complex>(conditioned.begin(), conditioned.end()));
  std::vector<Complex> spectrum(wide);
  for (std::size_t k = 0; k < n / 2; ++k) {
    spectrum[k] = narrow[k] * static_cast<double>(factor);
    if (k > 0) spectrum[wide - k] = narrow[n - k] * static_cast<double>(factor);
  }
  std::vector<double> up;
  for (const Complex& v : plot_fft::Inverse(spectrum)) up.push_back(v.real());
  return up;
}

inline std::vector<double> IdealClipStageOutput(const std::vector<double>& upsampled, int model,
                                                int factor) {
  using plot_fft::Complex;
  const std::size_t wide = upsampled.size(), n = wide / static_cast<std::size_t>(factor);
  std::vector<Complex> curved;
  for (const double v : upsampled) curved.emplace_back(ClipSample(model, kDrive, v));
  std::vector<Complex> band = plot_fft::Forward(curved);
  for (std::size_t k = n / 2; k <= wide - n / 2; ++k) band[k] = 0.0;
  const std::vector<Complex> filtered = plot_fft::Inverse(band);
  std::vector<double> out(n);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = filtered[i * static_cast<std::size_t>(factor)].real();
  return out;
}

// The clip stage's second split into harmonics and aliases (cli/SineSpectrum.h).
inline sine_spectrum::Spectrum Analyse(const std::vector<double>& oneSecond) {
  return sine_spectrum::Analyse(oneSecond, kFrequency);
}

}  // namespace sine_test
