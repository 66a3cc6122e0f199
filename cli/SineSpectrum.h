// The spectrum of one second of a steady sine's response, split into harmonics and aliases, as
// `grindl plot spectrum` draws it and the alias tests measure it. The second is weighted by a
// Kaiser window (beta 20) before the transform: its leakage beyond 7 bins from a line is
// 163 dB down, so harmonics need not fall exactly on a bin for the aliases between them to be
// measured that far down. A harmonic is the energy within 7 bins of a multiple of the sine's
// frequency; everything else is alias (or noise). For analysis and pictures only (it
// allocates); any thread.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "cli/PlotFft.h"

namespace sine_spectrum {

inline constexpr double kKaiserBeta = 20.0;
// Bins on each side of a harmonic that count as the harmonic (the window's main lobe is 6.4
// bins wide on each side at beta 20).
inline constexpr int kHarmonicHalfWidthBins = 7;

// I0(x), the modified Bessel function of the first kind, by its power series (x up to 20 needs
// fewer than 60 terms for full precision).
inline double BesselI0(double x) {
  const double q = 0.25 * x * x;
  double term = 1.0, sum = 1.0;
  for (int k = 1; k < 200 && term > 1e-18 * sum; ++k) {
    term *= q / (static_cast<double>(k) * static_cast<double>(k));
    sum += term;
  }
  return sum;
}

// Power per 1 Hz bin of a Kaiser-weighted second, 0 .. n/2, scaled so that the bins of a sine
// of amplitude A add up to A^2 / 2 (and those of any signal to its mean square, as the window's
// mean square is divided out).
inline std::vector<double> WindowedPower(const std::vector<double>& signal) {
  const std::size_t n = signal.size();
  std::vector<double> weighted(n);
  double meanSquare = 0.0;
  const double norm = BesselI0(kKaiserBeta);
  for (std::size_t i = 0; i < n; ++i) {
    const double r = 2.0 * static_cast<double>(i) / static_cast<double>(n - 1) - 1.0;
    const double w = BesselI0(kKaiserBeta * std::sqrt(std::fmax(0.0, 1.0 - r * r))) / norm;
    weighted[i] = w * signal[i];
    meanSquare += w * w;
  }
  meanSquare /= static_cast<double>(n);
  std::vector<double> power = plot_fft::PowerSpectrum(weighted);
  for (double& p : power) p /= meanSquare;
  return power;
}

struct Spectrum {
  std::vector<double> power;  // per 1 Hz bin, 0 .. rate / 2
  int frequencyHz = 1;        // the sine's
  double total = 0.0;

  // Offset of bin k from the nearest multiple of the frequency.
  int HarmonicDistance(int k) const {
    const int r = k % frequencyHz;
    return r < frequencyHz - r ? r : frequencyHz - r;
  }
  bool OnHarmonic(int k) const { return HarmonicDistance(k) <= kHarmonicHalfWidthBins; }
  // Energy off the harmonics below limitHz relative to the total, in dB.
  double AliasDb(int limitHz) const {
    double alias = 0.0;
    for (int k = 0; k < limitHz && k < static_cast<int>(power.size()); ++k)
      if (!OnHarmonic(k)) alias += power[static_cast<std::size_t>(k)];
    return 10.0 * std::log10(alias / total);
  }
  // Energy off the harmonics over the whole band, 0 Hz to half the rate.
  double AliasDb() const { return AliasDb(static_cast<int>(power.size())); }
  // Mean power of harmonic h (its lobe's bins).
  double HarmonicPower(int h) const {
    double sum = 0.0;
    const int centre = h * frequencyHz;
    for (int k = centre - kHarmonicHalfWidthBins; k <= centre + kHarmonicHalfWidthBins; ++k)
      if (k >= 0 && k < static_cast<int>(power.size())) sum += power[static_cast<std::size_t>(k)];
    return sum;
  }
  // Harmonic h in dB relative to a full-scale sine.
  double HarmonicDb(int h) const { return 10.0 * std::log10(2.0 * HarmonicPower(h) + 1e-300); }
};

// oneSecond: the response to a sine of frequencyHz, sampled at oneSecond.size() Hz.
inline Spectrum Analyse(const std::vector<double>& oneSecond, int frequencyHz) {
  Spectrum s;
  s.power = WindowedPower(oneSecond);
  s.frequencyHz = frequencyHz;
  for (const double p : s.power) s.total += p;
  return s;
}

}  // namespace sine_spectrum
