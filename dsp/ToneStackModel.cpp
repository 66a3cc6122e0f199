#include "dsp/ToneStackModel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

#include "dsp/ToneStackModelTable.h"

namespace {

constexpr double kSmoothNew = 0.007000000000000006;  // 1 - 0.993 as stored
constexpr double kSmoothOld = 0.993;

constexpr double kHighPassCorner = 470.33999466970965;  // omega_c / 2, rad/s
constexpr double kMinRate = 1.0;
constexpr double kMaxRate = 192000.0;

// Gain-stage numerator gain k = kGainBase + kGainSlope * sg, already scaled for K = 2 fs.
constexpr double kGainBase = 8.68034563926398e-11;
constexpr double kGain1Slope = 8.68034563926398e-09;
constexpr double kGain2Slope = 2.8645140609571137e-09;

constexpr int kLanes = 8;
using Row = double[kLanes];

static_assert(tone_stack_table::kCoefficients == ToneStackModel::kToneCoefficients);
static_assert(tone_stack_table::kDenominatorMonomials == 81 && tone_stack_table::kNumeratorMonomials == 18);

// out = (rows[2] * x + rows[1]) * x + rows[0], lane by lane.
inline void quadratic(const Row* rows, double x, double* out) noexcept {
    for (int l = 0; l < kLanes; ++l) out[l] = (rows[2][l] * x + rows[1][l]) * x + rows[0][l];
}

// out = (c[2] * x + c[1]) * x + c[0] over three lane vectors.
inline void quadratic(const Row& c0, const Row& c1, const Row& c2, double x, double* out) noexcept {
    for (int l = 0; l < kLanes; ++l) out[l] = (c2[l] * x + c1[l]) * x + c0[l];
}

// Numerator over (q, pm) for fixed pt exponent: nine rows starting at `rows`.
inline void overQandMid(const Row* rows, double q, double pm, double* out) noexcept {
    alignas(16) Row byMid[3];
    quadratic(rows, q, byMid[0]);
    quadratic(rows + 3, q, byMid[1]);
    quadratic(rows + 6, q, byMid[2]);
    quadratic(byMid[0], byMid[1], byMid[2], pm, out);
}

}  // namespace

void ToneStackModel::setup(double sampleRate) noexcept {
    const double whole = std::isnan(sampleRate) ? kMinRate : std::trunc(sampleRate);
    const double fs = std::min(kMaxRate, std::max(kMinRate, whole));
    if (fs == fs_) return;  // the record depends on fs alone
    fs_ = fs;
    fs2_ = fs * fs;

    g_ = kHighPassCorner / fs;
    oneMinusG_ = 1.0 - g_;
    invOnePlusG_ = 1.0 / (1.0 + g_);

    a0_ = (4.33054407650898e-10 * fs + 4.66962506103765e-08) * fs + 1.22474303201741e-06;
    a1_ = 2.44948606403482e-06 - 8.66108815301797e-10 * fs2_;
    a2_ = (4.33054407650898e-10 * fs - 4.66962506103765e-08) * fs + 1.22474303201741e-06;
    invA0_ = 1.0 / a0_;
    fs2OverA0_ = fs2_ / a0_;

    auto atRate = [fs](const double (&poly)[tone_stack_table::kFsPowers]) {
        double v = poly[tone_stack_table::kFsPowers - 1];
        for (int i = tone_stack_table::kFsPowers - 2; i >= 0; --i) v = v * fs + poly[i];
        return v;
    };
    for (int m = 0; m < tone_stack_table::kDenominatorMonomials; ++m) {
        for (int k = 0; k < kToneCoefficients; ++k) denominator_[m][k] = atRate(tone_stack_table::kDenominator[k][m]);
    }
    for (int m = 0; m < tone_stack_table::kNumeratorMonomials; ++m) {
        for (int k = 0; k < kToneCoefficients; ++k) numerator_[m][k] = atRate(tone_stack_table::kNumerator[k][m]);
    }
    toneValid_ = false;
}

void ToneStackModel::clear() noexcept {
    sg_ = sv_ = sm_ = st_ = q_ = 0.0;
    xPrev_ = aPrev_ = p1_ = p2_ = y1Prev_ = bPrev_ = 0.0;
    w1_ = w2_ = w3_ = w4_ = w5_ = w6_ = 0.0;
    yTPrev_ = ePrev_ = f1_ = f2_ = 0.0;
}

bool ToneStackModel::finite() const noexcept {
    const double states[] = {sg_,     sv_,    sm_, st_, q_,  xPrev_,  aPrev_, p1_, p2_, y1Prev_, bPrev_,
                             w1_,     w2_,    w3_, w4_, w5_, w6_,     yTPrev_, ePrev_, f1_, f2_};
    return std::all_of(std::begin(states), std::end(states), [](double v) { return std::isfinite(v); });
}

// Nested evaluation: q innermost, then pm, pt and (denominator only) pv; each level works on
// all seven coefficients at once, since they share the monomials.
void ToneStackModel::evaluateTone(double q, double pm, double pt, double pv, double a[kLanes],
                                  double b[kLanes]) const noexcept {
    alignas(16) Row byTreble[3];
    alignas(16) Row byVolume[3];
    for (int l = 0; l < 3; ++l) {
        for (int k = 0; k < 3; ++k) overQandMid(denominator_ + (l * 3 + k) * 9, q, pm, byTreble[k]);
        quadratic(byTreble[0], byTreble[1], byTreble[2], pt, byVolume[l]);
    }
    quadratic(byVolume[0], byVolume[1], byVolume[2], pv, a);

    alignas(16) Row numeratorByTreble[2];
    overQandMid(numerator_, q, pm, numeratorByTreble[0]);
    overQandMid(numerator_ + 9, q, pm, numeratorByTreble[1]);
    for (int l = 0; l < kLanes; ++l) b[l] = numeratorByTreble[1][l] * pt + numeratorByTreble[0][l];
}

ToneStackModel::ToneCoefficients ToneStackModel::toneCoefficients(double q, double pm, double pt,
                                                                  double pv) const noexcept {
    alignas(16) double a[kLanes];
    alignas(16) double b[kLanes];
    evaluateTone(q, pm, pt, pv, a, b);
    ToneCoefficients out{};
    for (int k = 0; k < kToneCoefficients; ++k) {
        out.a[k] = a[k];
        out.b[k] = b[k];
    }
    return out;
}

double ToneStackModel::step(double x, double pg, double pv, double pb, double pm, double pt) noexcept {
    // 1. Position smoothing; the bass term is smoothed as its complement.
    sg_ = kSmoothNew * pg + kSmoothOld * sg_;
    sm_ = kSmoothNew * pm + kSmoothOld * sm_;
    sv_ = kSmoothNew * pv + kSmoothOld * sv_;
    st_ = kSmoothNew * pt + kSmoothOld * st_;
    q_ = kSmoothNew * (1.0 - pb) + kSmoothOld * q_;

    // 2. First coupling high-pass.
    const double a = (x - xPrev_ + oneMinusG_ * aPrev_) * invOnePlusG_;
    xPrev_ = x;
    aPrev_ = a;

    // 3. First gain stage, direct form II.
    const double p = a - (a2_ * p2_ + a1_ * p1_) * invA0_;
    const double k1 = kGainBase + kGain1Slope * sg_;
    const double y1 = (2.0 * k1 * p1_ - k1 * p - k1 * p2_) * fs2OverA0_;
    p2_ = p1_;
    p1_ = p;

    // 4. Second coupling high-pass.
    const double b = (y1 - y1Prev_ + oneMinusG_ * bPrev_) * invOnePlusG_;
    y1Prev_ = y1;
    bPrev_ = b;

    // 5. Tone network. The smoothers settle to fixed points, so with the knobs at rest the
    // positions repeat bit for bit and the previous coefficients still hold.
    const std::uint64_t key[4] = {std::bit_cast<std::uint64_t>(q_), std::bit_cast<std::uint64_t>(sm_),
                                  std::bit_cast<std::uint64_t>(st_), std::bit_cast<std::uint64_t>(sv_)};
    if (!toneValid_ || key[0] != toneKey_[0] || key[1] != toneKey_[1] || key[2] != toneKey_[2] ||
        key[3] != toneKey_[3]) {
        evaluateTone(q_, sm_, st_, sv_, toneA_, toneB_);
        for (int i = 0; i < 4; ++i) toneKey_[i] = key[i];
        toneValid_ = true;
    }
    const double* A = toneA_;
    const double* B = toneB_;
    const double w = b - (A[1] * w1_ + A[2] * w2_ + A[3] * w3_ + A[4] * w4_ + A[5] * w5_ + A[6] * w6_) / A[0];
    const double yT =
        sv_ * (B[0] * w + B[1] * w1_ + B[2] * w2_ + B[3] * w3_ + B[4] * w4_ + B[5] * w5_ + B[6] * w6_) / A[0];
    w6_ = w5_;
    w5_ = w4_;
    w4_ = w3_;
    w3_ = w2_;
    w2_ = w1_;
    w1_ = w;

    // 6. Third coupling high-pass.
    const double e = (yT - yTPrev_ + oneMinusG_ * ePrev_) * invOnePlusG_;
    yTPrev_ = yT;
    ePrev_ = e;

    // 7. Second gain stage.
    const double f = e - (a2_ * f2_ + a1_ * f1_) * invA0_;
    const double k2 = kGainBase + kGain2Slope * sg_;
    const double y = (2.0 * k2 * f1_ - k2 * f - k2 * f2_) * fs2OverA0_;
    f2_ = f1_;
    f1_ = f;
    return y;
}
