// What the chain's tests share: a stereo signal, seeded noise, running a signal through
// ProcessBlock in blocks, and comparing outputs bit for bit or by their RMS difference.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "plugin/Grindl.h"

namespace chain_harness {

struct Stereo {
  std::vector<double> left, right;
};

inline std::vector<double> Noise(size_t n, unsigned seed, double level = 0.5) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-level, level);
  std::vector<double> v(n);
  for (double& s : v) s = dist(rng);
  return v;
}

// The whole signal through ProcessBlock in blocks of `block` frames (the last one shorter).
inline Stereo RunBlocks(Grindl& plug, const Stereo& in, size_t block) {
  Stereo out{std::vector<double>(in.left.size()), std::vector<double>(in.left.size())};
  for (size_t start = 0; start < in.left.size(); start += block) {
    const size_t n = std::min(block, in.left.size() - start);
    double* ins[] = {const_cast<double*>(in.left.data() + start),
                     const_cast<double*>(in.right.data() + start)};
    double* outs[] = {out.left.data() + start, out.right.data() + start};
    plug.ProcessBlock(ins, outs, static_cast<int>(n));
  }
  return out;
}

inline bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](double x, double y) {
           return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
         });
}

// RMS of a[i + shift] - b[i] over i in [from, to).
inline double RmsDifference(const std::vector<double>& a, const std::vector<double>& b, size_t from,
                            size_t to, size_t shift = 0) {
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += (a[i + shift] - b[i]) * (a[i + shift] - b[i]);
  return std::sqrt(sum / static_cast<double>(to - from));
}

}  // namespace chain_harness
