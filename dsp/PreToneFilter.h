#pragma once
// PreToneFilter: the fifth-order conditioning filter in front of the clip curves. It removes
// DC, lifts the audio band and lets the tone control t (0 to 1, not clamped) move its balance
// from a bass peak to a treble plateau. setup() takes the sample rate in Hz and t and writes
// a0..a5 / b0..b5 only; step() takes and returns one sample and shifts the histories.
// Audio thread only; nothing allocates.
//
// Coefficients: bilinear transform (s = 2 fs (1 - z^-1) / (1 + z^-1), no pre-warping) of the
// analog prototype D(u) = sum C_k u^k, N(u) = sum (F_k + t T_k) u^k with u = s / 2, kept
// unnormalised. Reference evaluation order, which every path here reproduces bit for bit:
//   fs^0 = 1, fs^k = fs^(k-1) * fs
//   a_j  = sum over k = 0..5, accumulated from k = 0 upward, of (C_k * fs^k) * M(j,k)
//   b_j  = sum over k = 0..5, accumulated from k = 0 upward, of ((F_k + t * T_k) * fs^k) * M(j,k)
// where M(j,k) is the coefficient of z^-j in (1 - z^-1)^k (1 + z^-1)^(5-k).

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

// Coefficients as produced by one evaluation of the formulas above, a[j] = a_j, b[j] = b_j.
struct PreToneCoefficients {
    std::array<double, 6> a{};
    std::array<double, 6> b{};
};

// The straightforward full evaluation in the reference order, with no caching at all.
// PreToneFilter::setup must agree with it bit for bit.
PreToneCoefficients evaluatePreToneCoefficients(double fs, double t) noexcept;

struct PreToneFilter {
    // Input history (x1 most recent) and output history (y1 most recent).
    double x1 = 0.0, x2 = 0.0, x3 = 0.0, x4 = 0.0, x5 = 0.0;
    double y1 = 0.0, y2 = 0.0, y3 = 0.0, y4 = 0.0, y5 = 0.0;
    // Denominator and numerator, unnormalised: step() divides by a0.
    double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0, a4 = 0.0, a5 = 0.0;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0, b4 = 0.0, b5 = 0.0;

    // Called before every step. The denominator and the powers of fs depend on fs alone, so
    // they are recomputed only when the bits of fs change; a call with the bits of the previous
    // (fs, t) leaves everything as it is. Either shortcut yields exactly the full evaluation.
    void setup(double fs, double t) noexcept {
        const std::uint64_t fsBits = bitsOf(fs);
        const std::uint64_t tBits = bitsOf(t);
        if (cached_ && fsBits == fsBits_ && tBits == tBits_) {
            return;
        }
        if (!cached_ || fsBits != fsBits_) {
            updateForSampleRate(fs);
            fsBits_ = fsBits;
            cached_ = true;
        }
        updateNumerator(t);
        tBits_ = tBits;
    }

    // Direct form I, summed left to right in the order written.
    double step(double x) noexcept {
        const double y = (b0 * x + b1 * x1 + b2 * x2 + b3 * x3 + b4 * x4 + b5 * x5
                          - a1 * y1 - a2 * y2 - a3 * y3 - a4 * y4 - a5 * y5) / a0;
        x5 = x4; x4 = x3; x3 = x2; x2 = x1; x1 = x;
        y5 = y4; y4 = y3; y3 = y2; y2 = y1; y1 = y;
        return y;
    }

    // Zeroes both histories (recovery from a non-finite state); coefficients stay.
    void clear() noexcept {
        x1 = x2 = x3 = x4 = x5 = 0.0;
        y1 = y2 = y3 = y4 = y5 = 0.0;
    }

    bool finite() const noexcept {
        return std::isfinite(x1) && std::isfinite(x2) && std::isfinite(x3) && std::isfinite(x4)
            && std::isfinite(x5) && std::isfinite(y1) && std::isfinite(y2) && std::isfinite(y3)
            && std::isfinite(y4) && std::isfinite(y5);
    }

private:
    static std::uint64_t bitsOf(double v) noexcept { return std::bit_cast<std::uint64_t>(v); }
    void updateForSampleRate(double fs) noexcept;
    void updateNumerator(double t) noexcept;

    // fs^0..fs^5 for the sample rate whose bits are fsBits_.
    std::array<double, 6> fsPower_{};
    std::uint64_t fsBits_ = 0;
    std::uint64_t tBits_ = 0;
    bool cached_ = false;
};
