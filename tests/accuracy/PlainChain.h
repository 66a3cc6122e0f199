// The processing chain written out the plain way, as the reference that the optimised plug-in is
// measured against: one scalar object per channel, every coefficient evaluated in full on every
// sample from its defining formula, every sum taken term by term in the written order, every
// division done as a division. Slow on purpose; tests only.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/PreToneFilter.h"
#include "dsp/ToneStackModelTable.h"
#include "plugin/ClipModels.h"
#include "plugin/Grindl.h"
#include "plugin/OnePoleSmoother.h"
#include "tests/support/ReferenceChain.h"

namespace plain {

// Fifth-order pre-tone filter, direct form I, unnormalised, coefficients from the full
// evaluation on every call. Beside it the tone part (numerator per unit of t, same denominator
// and input history); a new t adds (t - previous t) times the tone part's output history to
// the output history.
struct PreTone {
  double x[6] = {};  // x[1..5]: input history
  double y[6] = {};  // y[1..5]: output history
  double u[6] = {};  // u[1..5]: the tone part's output history
  PreToneCoefficients c{};
  double t = 0.0;
  bool set = false;

  void setup(double fs, double newT) {
    if (set && newT != t)
      for (int k = 1; k <= 5; ++k) y[k] = y[k] + (newT - t) * u[k];
    c = evaluatePreToneCoefficients(fs, newT);
    t = newT;
    set = true;
  }
  double step(double in) {
    const auto& a = c.a;
    const auto& b = c.b;
    const auto& bt = c.bTone;
    const double out =
        (b[0] * in + b[1] * x[1] + b[2] * x[2] + b[3] * x[3] + b[4] * x[4] + b[5] * x[5] -
         a[1] * y[1] - a[2] * y[2] - a[3] * y[3] - a[4] * y[4] - a[5] * y[5]) /
        a[0];
    const double tone =
        (bt[0] * in + bt[1] * x[1] + bt[2] * x[2] + bt[3] * x[3] + bt[4] * x[4] + bt[5] * x[5] -
         a[1] * u[1] - a[2] * u[2] - a[3] * u[3] - a[4] * u[4] - a[5] * u[5]) /
        a[0];
    for (int k = 5; k > 1; --k) {
      x[k] = x[k - 1];
      y[k] = y[k - 1];
      u[k] = u[k - 1];
    }
    x[1] = in;
    y[1] = out;
    u[1] = tone;
    return out;
  }
};

struct DcBlock {
  double x1 = 0.0, y1 = 0.0;
  double step(double in) {
    const double out = (in - x1) + 0.999 * y1;
    x1 = in;
    y1 = out;
    return out;
  }
};

// The tone-stack model: coefficient record from the rate, then per sample the five smoothed
// positions, the sections in circuit order and the fourteen tone-network coefficients summed
// over their monomials.
class ToneStack {
 public:
  void setup(double sampleRate) {
    const double whole = std::isnan(sampleRate) ? 1.0 : std::trunc(sampleRate);
    fs_ = std::min(192000.0, std::max(1.0, whole));
    const double fs = fs_;
    g_ = 470.33999466970965 / fs;
    a0_ = (4.33054407650898e-10 * fs + 4.66962506103765e-08) * fs + 1.22474303201741e-06;
    a1_ = 2.44948606403482e-06 - 8.66108815301797e-10 * (fs * fs);
    a2_ = (4.33054407650898e-10 * fs - 4.66962506103765e-08) * fs + 1.22474303201741e-06;
    invA0_ = 1.0 / a0_;
    fs2OverA0_ = (fs * fs) / a0_;
    using namespace tone_stack_table;
    auto atRate = [fs](const double(&poly)[kFsPowers]) {
      double v = poly[kFsPowers - 1];
      for (int i = kFsPowers - 2; i >= 0; --i) v = v * fs + poly[i];
      return v;
    };
    for (int k = 0; k < kCoefficients; ++k) {
      for (int m = 0; m < kDenominatorMonomials; ++m) den_[k][m] = atRate(kDenominator[k][m]);
      for (int m = 0; m < kNumeratorMonomials; ++m) num_[k][m] = atRate(kNumerator[k][m]);
    }
  }

  double step(double x, double pg, double pv, double pb, double pm, double pt) {
    constexpr double ks = 0.007000000000000006;
    sg_ = ks * pg + 0.993 * sg_;
    sm_ = ks * pm + 0.993 * sm_;
    sv_ = ks * pv + 0.993 * sv_;
    st_ = ks * pt + 0.993 * st_;
    q_ = ks * (1.0 - pb) + 0.993 * q_;
    const double oneMinusG = 1.0 - g_;
    const double invOnePlusG = 1.0 / (1.0 + g_);

    const double a = (x - xPrev_ + oneMinusG * aPrev_) * invOnePlusG;
    xPrev_ = x;
    aPrev_ = a;

    const double k1 = 8.68034563926398e-11 + 8.68034563926398e-09 * sg_;
    const double p = a - (a2_ * p2_ + a1_ * p1_) * invA0_;
    const double y1 = (2.0 * k1 * p1_ - k1 * p - k1 * p2_) * fs2OverA0_;
    p2_ = p1_;
    p1_ = p;

    const double b = (y1 - y1Prev_ + oneMinusG * bPrev_) * invOnePlusG;
    y1Prev_ = y1;
    bPrev_ = b;

    double A[7], B[7];
    evaluateTone(A, B);
    const double w = b - (A[1] * w_[1] + A[2] * w_[2] + A[3] * w_[3] + A[4] * w_[4] + A[5] * w_[5] +
                          A[6] * w_[6]) /
                             A[0];
    const double yT = sv_ *
                      (B[0] * w + B[1] * w_[1] + B[2] * w_[2] + B[3] * w_[3] + B[4] * w_[4] +
                       B[5] * w_[5] + B[6] * w_[6]) /
                      A[0];
    for (int k = 6; k > 1; --k) w_[k] = w_[k - 1];
    w_[1] = w;

    const double e = (yT - yTPrev_ + oneMinusG * ePrev_) * invOnePlusG;
    yTPrev_ = yT;
    ePrev_ = e;

    const double f = e - (a2_ * f2_ + a1_ * f1_) * invA0_;
    const double k2 = 8.68034563926398e-11 + 2.8645140609571137e-09 * sg_;
    const double y = (2.0 * k2 * f1_ - k2 * f - k2 * f2_) * fs2OverA0_;
    f2_ = f1_;
    f1_ = f;
    return y;
  }

 private:
  // A_k and B_k: the sum over the monomials of factor times monomial value, in index order.
  void evaluateTone(double (&A)[7], double (&B)[7]) const {
    const double qp[3] = {1.0, q_, q_ * q_};
    const double mp[3] = {1.0, sm_, sm_ * sm_};
    const double tp[3] = {1.0, st_, st_ * st_};
    const double vp[3] = {1.0, sv_, sv_ * sv_};
    for (int k = 0; k < 7; ++k) {
      double a = 0.0;
      for (int v = 0; v < 3; ++v)
        for (int t = 0; t < 3; ++t)
          for (int m = 0; m < 3; ++m)
            for (int q = 0; q < 3; ++q)
              a += den_[k][((v * 3 + t) * 3 + m) * 3 + q] * (qp[q] * mp[m] * tp[t] * vp[v]);
      double b = 0.0;
      for (int t = 0; t < 2; ++t)
        for (int m = 0; m < 3; ++m)
          for (int q = 0; q < 3; ++q) b += num_[k][(t * 3 + m) * 3 + q] * (qp[q] * mp[m] * tp[t]);
      A[k] = a;
      B[k] = b;
    }
  }

  double fs_ = 0.0, g_ = 0.0, a0_ = 0.0, a1_ = 0.0, a2_ = 0.0, invA0_ = 0.0, fs2OverA0_ = 0.0;
  double den_[7][81] = {};
  double num_[7][18] = {};
  double sg_ = 0.0, sv_ = 0.0, sm_ = 0.0, st_ = 0.0, q_ = 0.0;
  double xPrev_ = 0.0, aPrev_ = 0.0, p1_ = 0.0, p2_ = 0.0, y1Prev_ = 0.0, bPrev_ = 0.0;
  double w_[7] = {};
  double yTPrev_ = 0.0, ePrev_ = 0.0, f1_ = 0.0, f2_ = 0.0;
};

// The chain over the plain components.
using Chain = ReferenceChain<PreTone, DcBlock, ToneStack>;

}  // namespace plain
