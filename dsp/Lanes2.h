#pragma once
// Lanes2: two doubles side by side in one 16-byte vector (SSE2 on x86-64), used to run the left
// and the right channel of a filter as one instruction stream, left in lane 0 and right in lane 1.
// Lane arithmetic is the plain IEEE double add/sub/mul/div of each lane, so a lane gives bit for
// bit what the same expression gives on scalars (the build enables no fused multiply-add).
//
// LaneTraits<T> lets a component templated on its value type read and write lane i of T (T is
// double, one lane, or Lanes2, two lanes), put one value in every lane (splat) or one value per
// lane (gather: a whole vector written at once reads back faster than lanes written one by
// one), and compare the bit patterns of all lanes at once:
// bitsOf() gives the lanes' bits as integers, and noBitSet() tells whether every lane of such
// an integer value (typically an OR of XORs) is zero. Plain inline functions, any thread.

#include <bit>
#include <cstdint>

typedef double Lanes2 __attribute__((vector_size(16)));
typedef std::int64_t LaneBits2 __attribute__((vector_size(16)));

template <class T>
struct LaneTraits;

template <>
struct LaneTraits<double> {
  static constexpr int kCount = 1;
  static double get(double v, int) noexcept { return v; }
  static void set(double& v, int, double x) noexcept { v = x; }
  static double splat(double x) noexcept { return x; }
  static double gather(const double (&lanes)[1]) noexcept { return lanes[0]; }
  static std::uint64_t bitsOf(double v) noexcept { return std::bit_cast<std::uint64_t>(v); }
  static bool noBitSet(std::uint64_t bits) noexcept { return bits == 0; }
};

template <>
struct LaneTraits<Lanes2> {
  static constexpr int kCount = 2;
  static double get(Lanes2 v, int lane) noexcept { return v[lane]; }
  static void set(Lanes2& v, int lane, double x) noexcept { v[lane] = x; }
  static Lanes2 splat(double x) noexcept { return Lanes2{x, x}; }
  static Lanes2 gather(const double (&lanes)[2]) noexcept { return Lanes2{lanes[0], lanes[1]}; }
  static LaneBits2 bitsOf(Lanes2 v) noexcept { return std::bit_cast<LaneBits2>(v); }
  static bool noBitSet(LaneBits2 bits) noexcept { return (bits[0] | bits[1]) == 0; }
};
