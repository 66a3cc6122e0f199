#pragma once
// Lanes2: two doubles side by side in one 16-byte vector (SSE2 on x86-64), used to run the left
// and the right channel of a filter as one instruction stream, left in lane 0 and right in lane 1.
// Lane arithmetic is the plain IEEE double add/sub/mul/div of each lane, so a lane gives bit for
// bit what the same expression gives on scalars (the build enables no fused multiply-add).
//
// LaneTraits<T> lets a component templated on its value type read and write lane i of T: T is
// double (one lane) or Lanes2 (two lanes). Plain inline functions, usable on any thread.

typedef double Lanes2 __attribute__((vector_size(16)));

template <class T>
struct LaneTraits;

template <>
struct LaneTraits<double> {
    static constexpr int kCount = 1;
    static double get(double v, int) noexcept { return v; }
    static void set(double& v, int, double x) noexcept { v = x; }
};

template <>
struct LaneTraits<Lanes2> {
    static constexpr int kCount = 2;
    static double get(Lanes2 v, int lane) noexcept { return v[lane]; }
    static void set(Lanes2& v, int lane, double x) noexcept { v[lane] = x; }
};
