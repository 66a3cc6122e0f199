#pragma once
// Rate-independent data of the tone network inside ToneStackModel: for every digital
// coefficient (denominator A0..A6, numerator B0..B6 without its volume factor) and every
// monomial of the potentiometer positions, the polynomial in the sample rate fs (Hz) of that
// monomial's factor, lowest power first. The bilinear transform (s = 2 fs (1 - 1/z) / (1 + 1/z),
// no pre-warping) of the network's N(s) and D(s) is already folded in, so
//   Ak(fs, q, pm, pt, pv) = sum over m of kDenominator[k][m](fs) * monomial m.
// The data is generated from the network's element table by tools/tonestack/generate_table.py;
// read-only, safe from any thread.

namespace tone_stack_table {

inline constexpr int kCoefficients = 7;  // A0..A6 or B0..B6
inline constexpr int kFsPowers = 7;      // fs^0 .. fs^6

// Denominator monomials q^i pm^j pt^k pv^l with i, j, k, l in 0..2, at index ((l*3 + k)*3 + j)*3 +
// i.
inline constexpr int kDenominatorMonomials = 81;
// Numerator monomials q^i pm^j pt^k with i, j in 0..2 and k in 0..1, at index (k*3 + j)*3 + i.
inline constexpr int kNumeratorMonomials = 18;

extern const double kDenominator[kCoefficients][kDenominatorMonomials][kFsPowers];
extern const double kNumerator[kCoefficients][kNumeratorMonomials][kFsPowers];

}  // namespace tone_stack_table
