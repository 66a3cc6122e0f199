#pragma once
// DcBlocker: one-pole high-pass after the pre-tone filter, y = (x - x1) + 0.999 y1. The pole is
// fixed and does not follow the sample rate (corner about 7.6 Hz at 48 kHz). step() takes and
// returns one sample and updates x1 and y1. Audio thread only; nothing allocates.

#include <cmath>

struct DcBlocker {
    double x1 = 0.0;  // previous input
    double y1 = 0.0;  // previous output

    double step(double x) noexcept {
        const double y = (x - x1) + 0.999 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    // Zeroes the history (recovery from a non-finite state).
    void clear() noexcept {
        x1 = 0.0;
        y1 = 0.0;
    }

    bool finite() const noexcept { return std::isfinite(x1) && std::isfinite(y1); }
};
