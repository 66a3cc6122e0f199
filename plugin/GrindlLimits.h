// Operating limits of the plug-in that more than one front end needs to know, and the ranges
// the processing treats as sane.
#pragma once

// The lowest sample rate at which the processing is known to stay bounded. Below it the plug-in
// passes its input through unprocessed, and `grindl render` refuses the file. Every filter is
// stable at any rate in exact arithmetic, but the tone network's coefficients are polynomials
// of degree 6 in the rate whose terms cancel more and more as the rate falls: in doubles, some
// reachable knob positions give an unstable recursion at 100 Hz and below (the output then
// grows without end), while at 200 Hz the worst pole is still 3e-8 inside the unit circle and
// at 1000 Hz 7e-7 inside. 1000 Hz keeps a factor of 5 in rate above the lowest rate found
// stable and 10 above the highest found unstable, and is far below any real audio rate
// (8000 Hz files are the lowest in use). Proven by the stability check and the hostile renders
// in tests/plugin/HostileInputTest.cpp.
inline constexpr double kMinSafeSampleRateHz = 1000.0;

// The highest sample rate at which the processing is known to be right. Above it the plug-in
// passes its input through unprocessed, `grindl render` refuses the file and the LV2 plug-in
// refuses to be instantiated, as below the lowest. Far above it the rounded coefficients stop
// describing the filters, so from about 2 MHz the output falls to exact zeros, decays away or
// gains several dB. 768 kHz is the highest rate in real use (interfaces offer up to it), and at
// it every recursion is stable, hostile input stays bounded and a sine comes through (above
// 192 kHz the output section keeps its 192 kHz coefficients, which makes it duller): proven by
// the stability check, the hostile renders and the level comparison in
// tests/plugin/HostileInputTest.cpp.
inline constexpr double kMaxSafeSampleRateHz = 768000.0;

// True for the rates the processing is proven right at (false for NaN).
constexpr bool IsSupportedSampleRate(double rateHz) {
  return rateHz >= kMinSafeSampleRateHz && rateHz <= kMaxSafeSampleRateHz;
}

// Largest magnitude a pre-tone output can have on audio the pedal is meant to survive. The
// filter's gain summed over its whole impulse response (the most any input can be amplified)
// is at most about 31 at every rate and tone setting (30.7 at 768 kHz, 29.7 at 48 kHz), with
// the DC blocker after it adding at most a factor of 2. An input 10^6 times full scale
// (+120 dBFS) therefore stays below 3.1e7 here; the bound leaves a factor of 30 above that.
// Anything beyond it came from a broken sample (a huge value, an infinity, a NaN), which the
// filter's pole near DC would otherwise keep in its state for thousands of seconds.
inline constexpr double kConditionedBound = 1e9;

// Largest magnitude a tone-stack output can have: its input is a clip-curve value, never above
// 0.66 in magnitude, and the stack is a stable filter with modest gain, so a value beyond this
// can only come from a state that has gone astray.
inline constexpr double kToneStackBound = 1e6;
