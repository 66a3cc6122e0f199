// A plain discrete Fourier transform of any length, fast when the length has small prime
// factors (48000 = 2^7 * 3 * 5^3): recursive decimation in time by the smallest prime factor.
// For analysis and pictures only (it allocates); any thread.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace plot_fft {

using Complex = std::complex<double>;

namespace detail {

// x[first], x[first + stride], ... (n values) transformed into out[0..n). `unit` holds
// exp(-2 pi i j / total) for j < total, and n divides total.
inline void Transform(const std::vector<Complex>& x, std::size_t first, std::size_t stride,
                      std::size_t n, const std::vector<Complex>& unit, Complex* out) {
  const std::size_t total = unit.size();
  if (n == 1) {
    out[0] = x[first];
    return;
  }
  std::size_t p = 2;
  while (n % p != 0) p = p == 2 ? 3 : p + 2;
  const std::size_t m = n / p;
  const std::size_t step = total / n;  // unit[j * step] = exp(-2 pi i j / n)
  if (m == 1) {
    for (std::size_t k = 0; k < n; ++k) {
      Complex sum = 0.0;
      for (std::size_t j = 0; j < n; ++j) sum += x[first + j * stride] * unit[(j * k % n) * step];
      out[k] = sum;
    }
    return;
  }
  std::vector<Complex> parts(n);
  for (std::size_t r = 0; r < p; ++r)
    Transform(x, first + r * stride, stride * p, m, unit, parts.data() + r * m);
  for (std::size_t k = 0; k < n; ++k) {
    Complex sum = parts[k % m];
    std::size_t turn = 0;  // r * k modulo n, stepped without multiplying
    for (std::size_t r = 1; r < p; ++r) {
      turn += k;
      if (turn >= n) turn -= n;
      sum += parts[r * m + k % m] * unit[turn * step];
    }
    out[k] = sum;
  }
}

}  // namespace detail

// X[k] = sum over j of x[j] exp(-2 pi i j k / n).
inline std::vector<Complex> Forward(const std::vector<Complex>& x) {
  const std::size_t n = x.size();
  std::vector<Complex> unit(n), out(n);
  for (std::size_t j = 0; j < n; ++j)
    unit[j] = std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(n));
  if (n > 0) detail::Transform(x, 0, 1, n, unit, out.data());
  return out;
}

// The inverse, scaled by 1 / n.
inline std::vector<Complex> Inverse(const std::vector<Complex>& spectrum) {
  std::vector<Complex> conjugated(spectrum.size());
  for (std::size_t k = 0; k < spectrum.size(); ++k) conjugated[k] = std::conj(spectrum[k]);
  std::vector<Complex> x = Forward(conjugated);
  for (Complex& v : x) v = std::conj(v) / static_cast<double>(x.size());
  return x;
}

// Power per frequency bin 0..n/2 of a real signal, as mean power (a sine of amplitude A gives
// A^2 / 2 in its bin, DC its square): the bins add up to the signal's mean square.
inline std::vector<double> PowerSpectrum(const std::vector<double>& signal) {
  const std::size_t n = signal.size();
  std::vector<Complex> x(signal.begin(), signal.end());
  const std::vector<Complex> spectrum = Forward(x);
  std::vector<double> power(n / 2 + 1);
  const double nn = static_cast<double>(n) * static_cast<double>(n);
  for (std::size_t k = 0; k <= n / 2; ++k) {
    const bool paired = k != 0 && 2 * k != n;
    power[k] = std::norm(spectrum[k]) / nn * (paired ? 2.0 : 1.0);
  }
  return power;
}

}  // namespace plot_fft
