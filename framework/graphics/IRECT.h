// A rectangle in logical editor pixels (origin top-left, y downwards): left, top, right, bottom.
// A plain value; nothing here touches the screen.
#pragma once

#include <algorithm>

struct IRECT {
  float L = 0.0f;
  float T = 0.0f;
  float R = 0.0f;
  float B = 0.0f;

  constexpr IRECT() = default;
  constexpr IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}
  // A rectangle of size w x h with its top-left corner at x, y.
  static constexpr IRECT MakeXYWH(float x, float y, float w, float h) {
    return {x, y, x + w, y + h};
  }

  constexpr float W() const { return R - L; }
  constexpr float H() const { return B - T; }
  constexpr float MW() const { return 0.5f * (L + R); }
  constexpr float MH() const { return 0.5f * (T + B); }
  constexpr bool Empty() const { return W() <= 0.0f || H() <= 0.0f; }

  // Edges are inside on the left and top, outside on the right and bottom.
  constexpr bool Contains(float x, float y) const { return x >= L && x < R && y >= T && y < B; }

  // A w x h rectangle centred in this one.
  constexpr IRECT GetCentredInside(float w, float h) const {
    return MakeXYWH(MW() - 0.5f * w, MH() - 0.5f * h, w, h);
  }
  // The smallest rectangle holding both (an empty one holds nothing).
  IRECT Union(const IRECT& other) const {
    if (Empty()) return other;
    if (other.Empty()) return *this;
    return {std::min(L, other.L), std::min(T, other.T), std::max(R, other.R), std::max(B, other.B)};
  }

  constexpr bool operator==(const IRECT&) const = default;
};
