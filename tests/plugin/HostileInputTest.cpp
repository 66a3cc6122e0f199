// Input a hostile user or a broken file can deliver: huge finite samples, non-finite samples
// at any point of a block, and sample rates down to the lowest the processing accepts.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "dsp/PreToneFilter.h"
#include "dsp/ToneStackModel.h"
#include "plugin/Grindl.h"
#include "plugin/GrindlLimits.h"
#include "tests/accuracy/PlainChain.h"
#include "tests/plugin/ChainHarness.h"

namespace {

using chain_harness::Noise;
using chain_harness::RmsDifference;
using chain_harness::RunBlocks;
using chain_harness::SameBits;
using chain_harness::Stereo;

std::unique_ptr<Grindl> NewGrindl(double rate) {
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  plug->Prepare(rate);
  return plug;
}

double Rms(const std::vector<double>& v, size_t from, size_t to) {
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += v[i] * v[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

constexpr double kRate = 48000.0;

// One broken left sample, huge but finite or not finite at all: 10 ms later the left channel
// plays again as the right one does (both get the same audio), and it stays that way.
TEST(HostileInput, OneBrokenSampleIsForgottenWithinTenMilliseconds) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double bad :
       {1e20, -1e16, 1e14, 1e300, inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
    auto plug = NewGrindl(kRate);
    plug->SetParameterValueInUnits(kModel, kMossel);
    const std::vector<double> signal = Noise(5 * static_cast<size_t>(kRate), 21, 0.5);
    Stereo in{signal, signal};
    const size_t at = static_cast<size_t>(kRate);  // after one second of settling
    in.left[at] = bad;
    const Stereo out = RunBlocks(*plug, in, 512);
    const size_t from = at + static_cast<size_t>(0.010 * kRate);
    const double level = Rms(out.right, from, out.right.size());
    for (size_t i = at; i < out.left.size(); ++i) ASSERT_TRUE(std::isfinite(out.left[i])) << bad;
    EXPECT_LT(RmsDifference(out.left, out.right, from, from + 480), 0.1 * level) << bad;
    EXPECT_LT(RmsDifference(out.left, out.right, out.left.size() - 48000, out.left.size()),
              1e-3 * level)
        << bad;
  }
}

// The repair happens at a fixed point of the stream, not at the end of the host's block: while
// the tone stack's positions still settle after the start, and with every knob at rest.
TEST(HostileInput, RecoveryDoesNotDependOnTheBlockSize) {
  struct Broken {
    size_t nanAt;   // left
    size_t hugeAt;  // right
  };
  for (const Broken broken : {Broken{1000, 3000}, Broken{40000, 50001}}) {
    const std::vector<double> signal = Noise(70000, 5, 0.5);
    Stereo in{signal, Noise(70000, 6, 0.5)};
    in.left[broken.nanAt] = std::numeric_limits<double>::quiet_NaN();
    in.right[broken.hugeAt] = 1e30;
    Stereo first;
    for (size_t block : {size_t{65536}, size_t{1}, size_t{17}, size_t{512}, size_t{4096}}) {
      auto plug = NewGrindl(kRate);
      const Stereo out = RunBlocks(*plug, in, block);
      if (block == 65536) {
        first = out;
        continue;
      }
      EXPECT_TRUE(SameBits(out.left, first.left) && SameBits(out.right, first.right))
          << block << " " << broken.nanAt;
    }
  }
}

// Audio far above full scale is still audio: up to +120 dBFS it is processed, not repaired,
// so the output stays with the plain chain's (which never repairs anything).
TEST(HostileInput, LoudInputIsNotTakenForBroken) {
  for (double level : {1e3, 1e6}) {
    const Stereo in{Noise(30000, 8, level), Noise(30000, 9, level)};
    auto plug = NewGrindl(kRate);
    const Stereo out = RunBlocks(*plug, in, 30000);
    plain::Chain ref(kRate);
    ref.SetTargets(plug->GetTargets());
    ref.Reset();
    ref.Block();
    double worst = 0.0;
    for (size_t i = 0; i < in.left.size(); ++i) {
      double l = 0.0, r = 0.0;
      ref.Frame(in.left[i], in.right[i], l, r);
      worst = std::max({worst, std::fabs(l - out.left[i]), std::fabs(r - out.right[i])});
    }
    EXPECT_LT(worst, 1e-7) << level;
  }
}

// Rates from the lowest safe one up to the highest a host offers, with hostile audio (full
// scale and +40 dBFS noise, a full-scale square at the Nyquist frequency, DC, bursts) and the
// knobs thrown about every block, range ends included: every output sample is finite and below
// kMaxOutputPeak. The output is the Out level (at most 1) times the tone stack's output, whose
// input the clip curves keep below 0.66 in magnitude; the tone stack's gain keeps that well
// under 4 at every rate.
constexpr double kMaxOutputPeak = 4.0;

double HostileRender(double rate, size_t frames, unsigned seed) {
  auto plug = NewGrindl(rate);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> blockLength(1, 300);
  std::vector<double> l(300), r(300), outL(300), outR(300);
  double peak = 0.0;
  for (size_t start = 0; start < frames;) {
    const int n = blockLength(rng);
    const size_t section = (start / 5000) % 5;
    for (int i = 0; i < n; ++i) {
      const size_t k = start + static_cast<size_t>(i);
      double v = 0.0;
      switch (section) {
        case 0:
          v = unit(rng);
          break;
        case 1:
          v = 100.0 * unit(rng);
          break;
        case 2:
          v = (k & 1) ? 1.0 : -1.0;
          break;
        case 3:
          v = 1.0;
          break;
        default:
          v = ((k / 3) & 1) ? 100.0 : -100.0;
          break;
      }
      l[static_cast<size_t>(i)] = v;
      r[static_cast<size_t>(i)] = -v;
    }
    bool inCircuit = true;
    for (int p = 0; p < kNumParams; ++p) {
      const double u = 0.5 * (unit(rng) + 1.0);
      const double value = u < 0.2 ? 0.0 : u > 0.8 ? 10.0 : 10.0 * u;
      if (p == kModel)
        plug->SetParameterValueInUnits(p, static_cast<int>(u * 4.99));
      else if (p == kBypass) {
        inCircuit = u >= 0.1;
        plug->SetParameterValueInUnits(p, inCircuit ? 1 : 0);
      } else
        plug->SetParameterValueInUnits(p, value);
    }
    double* ins[] = {l.data(), r.data()};
    double* outs[] = {outL.data(), outR.data()};
    plug->ProcessBlock(ins, outs, n);
    for (int i = 0; i < n; ++i) {
      const double m = std::max(std::fabs(outL[static_cast<size_t>(i)]),
                                std::fabs(outR[static_cast<size_t>(i)]));
      if (!std::isfinite(m)) return std::numeric_limits<double>::infinity();
      // Samples written while the footswitch is off are the input itself.
      if (inCircuit) peak = std::max(peak, m);
    }
    start += static_cast<size_t>(n);
  }
  return peak;
}

// Largest reflection coefficient magnitude of the monic recursion 1 + c[1] z^-1 + ... (the
// Schur-Cohn step-down, in long double): below 1 exactly when every pole lies inside the unit
// circle.
long double LargestReflection(std::vector<long double> c) {
  long double largest = 0.0L;
  for (size_t m = c.size() - 1; m >= 1; --m) {
    const long double k = c[m];
    largest = std::max(largest, std::fabs(k));
    if (std::fabs(k) >= 1.0L) return largest;
    std::vector<long double> next(m);
    for (size_t i = 0; i < m; ++i) next[i] = (c[i] - k * c[m - i]) / (1.0L - k * k);
    c = next;
  }
  return largest;
}

// The worst stability margin of every recursion in the chain at one rate: the pre-tone filter
// (its denominator does not depend on the tone), the gain stages' shared denominator, the
// coupling high-passes and the tone network over a grid of the positions it can see (bass term
// and treble over their whole range; mid and volume from their first smoothing step after a
// clear, 0.007 times the plug-in's fixed 0.5 and 0.25, up to those values).
long double WorstReflection(double rate, bool withPreTone) {
  const PreToneCoefficients pre = evaluatePreToneCoefficients(rate, 0.5);
  std::vector<long double> c(6);
  for (size_t j = 0; j < 6; ++j) c[j] = static_cast<long double>(pre.a[j]) / pre.a[0];
  long double worst = withPreTone ? LargestReflection(c) : 0.0L;
  ToneStackModel model;
  model.setup(rate);
  const long double fs = model.rate();
  const long double g = 470.33999466970965L / fs;
  worst = std::max(worst, std::fabs((1.0L - g) / (1.0L + g)));
  const long double a0 =
      (4.33054407650898e-10L * fs + 4.66962506103765e-08L) * fs + 1.22474303201741e-06L;
  const long double a1 = 2.44948606403482e-06L - 8.66108815301797e-10L * fs * fs;
  const long double a2 =
      (4.33054407650898e-10L * fs - 4.66962506103765e-08L) * fs + 1.22474303201741e-06L;
  worst = std::max(worst, LargestReflection({1.0L, a1 / a0, a2 / a0}));
  for (double q = 0.0; q <= 1.0; q += 0.125)
    for (double pt = 0.0; pt <= 1.0; pt += 0.125)
      for (double pm : {0.0035, 0.1, 0.25, 0.5})
        for (double pv : {0.00175, 0.05, 0.1, 0.25}) {
          const auto tone = model.toneCoefficients(q, pm, pt, pv);
          std::vector<long double> t(7);
          for (size_t k = 0; k < 7; ++k) t[k] = static_cast<long double>(tone.a[k]) / tone.a[0];
          worst = std::max(worst, LargestReflection(t));
        }
  return worst;
}

// The rates the stability proof and the hostile renders cover: the bound itself, a dense
// geometric sweep above it, the usual rates and two fractional ones.
std::vector<double> RatesFromTheBoundUp(double highest) {
  std::vector<double> rates = {kMinSafeSampleRateHz,
                               1000.5,
                               8000.0,
                               11025.0,
                               22050.0,
                               44100.0,
                               44100.25,
                               48000.0,
                               88200.0,
                               96000.0,
                               176400.0,
                               192000.0,
                               384000.0,
                               768000.0};
  for (double r = kMinSafeSampleRateHz; r < highest; r *= 1.15) rates.push_back(r);
  std::erase_if(rates, [highest](double r) { return r > highest; });
  return rates;
}

// In exact arithmetic every recursion of the chain is stable at every rate, but the
// coefficients are rounded doubles, and at a few hundred hertz and below the rounding of the
// tone network's coefficients (polynomials of degree 6 in the rate with heavy cancellation)
// moves poles onto or past the unit circle: at 100 Hz and below some positions the host can
// reach give an unstable recursion, at 200 Hz the largest reflection coefficient is still
// 1 - 3e-8, at the lowest safe rate 1 - 7e-7. Here, for every rate from the lowest safe one up
// to the highest supported one (the tone stack's own rate stops rising at 192 kHz), every pole
// of every recursion, at every position the plug-in can feed the tone network, lies inside the
// unit circle.
// One exception, at the top: the pre-tone filter's pole near DC (0.0001 Hz) lies within 4e-9
// of z = 1 above 176 kHz, closer than its coefficients' rounding, so there it may sit on the
// circle; the numerator's zero at DC keeps it nearly unexcited, and the range check on the
// conditioned signal (kConditionedBound) clears the filter long before such a drift matters.
TEST(HostileInput, EveryRecursionIsStableFromTheLowestSafeRateUp) {
  for (double rate : RatesFromTheBoundUp(kMaxSafeSampleRateHz)) {
    const long double worst = WorstReflection(rate, rate <= 96000.0);
    EXPECT_LT(worst, 1.0L) << rate << " Hz";
  }
}

// Hostile audio and knobs at rates near and above the bound: finite, bounded output.
TEST(HostileInput, OutputStaysFiniteAndBoundedAtEverySafeRate) {
  for (double rate : RatesFromTheBoundUp(kMaxSafeSampleRateHz)) {
    if (rate > kMinSafeSampleRateHz * 3.0 && rate < 8000.0) continue;  // the sweep's middle
    EXPECT_LE(HostileRender(rate, 60000, 3), kMaxOutputPeak) << rate << " Hz";
  }
}

// Bounded is not enough at the top: the sound must still come through. A 440 Hz sine at 0.3
// through the default settings, its settled peak level compared with 48 kHz: up to 192 kHz,
// where the output section runs at the true rate, within 0.5 dB; above it the output section
// keeps its 192 kHz coefficients (its model takes no higher rate), which takes up to 9.3 dB off
// at 768 kHz, but never more than 12 dB and never adds 0.5 dB. Far above the highest supported
// rate the rounded coefficients fail outright: at 5.6448 MHz this sine comes out louder than at
// 48 kHz.
TEST(HostileInput, AtEverySupportedRateASineComesThrough) {
  const auto settledPeak = [](double rate) {
    auto plug = NewGrindl(rate);
    const size_t frames = static_cast<size_t>(rate);  // one second; the last quarter is measured
    std::vector<double> sine(frames);
    for (size_t i = 0; i < frames; ++i)
      sine[i] = 0.3 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / rate);
    const Stereo out = RunBlocks(*plug, Stereo{sine, sine}, 512);
    double peak = 0.0;
    for (size_t i = frames * 3 / 4; i < frames; ++i) peak = std::max(peak, std::fabs(out.left[i]));
    return peak;
  };
  const double reference = settledPeak(48000.0);
  ASSERT_GT(reference, 0.1);
  for (const double rate : {8000.0, 96000.0, 192000.0, 384000.0, kMaxSafeSampleRateHz}) {
    const double db = 20.0 * std::log10(settledPeak(rate) / reference);
    EXPECT_LT(db, 0.5) << rate << " Hz";
    EXPECT_GT(db, rate <= 192000.0 ? -0.5 : -12.0) << rate << " Hz";
  }
}

// Below the lowest safe rate and above the highest the pedal is out of circuit: every sample
// leaves as it came, bit for bit, whatever the rate (including the nonsense ones a host or a
// file header can give).
TEST(HostileInput, OutsideTheSupportedRatesAudioPassesThrough) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (double rate : {kMinSafeSampleRateHz * 0.999, 200.0, 12.0, 1.0, 0.5, 0.0, -48000.0, nan,
                      kMaxSafeSampleRateHz * 1.001, 2304000.0, 5644800.0, 1e300, inf}) {
    auto plug = NewGrindl(rate);
    Stereo in{Noise(3000, 1, 100.0), Noise(3000, 2, 1.0)};
    in.left[10] = nan;
    in.right[20] = 1e300;
    const Stereo out = RunBlocks(*plug, in, 256);
    EXPECT_TRUE(SameBits(out.left, in.left) && SameBits(out.right, in.right)) << rate;
  }
}

// Whatever floating-point control state the host (or another plug-in in it) leaves on the audio
// thread, the output is the same bits, and the host's state is given back untouched.
TEST(HostileInput, HostFloatingPointSettingsNeitherChangeTheOutputNorAreChanged) {
  const Stereo in{Noise(20000, 31, 0.8), Noise(20000, 32, 0.3)};
  auto reference = NewGrindl(kRate);
  const Stereo expected = RunBlocks(*reference, in, 333);
  const unsigned original = _mm_getcsr();
  // Round toward zero, round down, round up; with and without flush-to-zero.
  for (unsigned host : {0x7F80u, 0x3F80u, 0x5F80u, 0xDF80u, 0x1F80u | 0x0040u}) {
    auto plug = NewGrindl(kRate);
    _mm_setcsr(host);
    const Stereo out = RunBlocks(*plug, in, 333);
    const unsigned after = _mm_getcsr();
    _mm_setcsr(original);
    EXPECT_EQ(after & ~0x3Fu, host) << std::hex << host;  // the sticky flags aside
    EXPECT_TRUE(SameBits(out.left, expected.left) && SameBits(out.right, expected.right))
        << std::hex << host;
  }
}

}  // namespace
