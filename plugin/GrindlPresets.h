// Grindl's factory presets: the one place their names and settings are written. The LV2 bundle's
// presets are generated from this table; every value is exact in 32-bit floats, so a preset
// loaded by a host gives the same settings as the table. Their OUTPUT levels put them all at the
// loudness of the dry signal on a guitar-like riff (the demo's), or as near as OUTPUT's x1
// allows: switching presets changes the sound, not the level (tests/plugin/PresetLevelTest.cpp).
#pragma once

#include <array>

#include "plugin/GrindlParams.h"

struct PresetRow {
  const char* name;  // as shown to the user
  const char* slug;  // lower-case, hyphens: the last part of the preset's identifier
  std::array<double, kNumParams> values;  // in parameter order, in the parameters' own units
};

inline constexpr std::array<PresetRow, 5> kPresets = {{
    // name           slug           Gain  Model       Tone Bass Treble Out  Bypass
    {"Clean boost", "clean-boost", {{1.5, kTavik, 6.5, 5.0, 6.5, 6.125, 1.0}}},
    {"Crunch", "crunch", {{4.5, kBorgul, 6.0, 5.5, 7.0, 2.8125, 1.0}}},
    {"Lead", "lead", {{7.0, kHalverdun, 7.5, 6.0, 7.5, 3.015625, 1.0}}},
    {"Warm drive", "warm-drive", {{5.5, kMossel, 4.5, 6.5, 5.0, 1.78125, 1.0}}},
    {"Fuzz", "fuzz", {{9.5, kKrevo, 5.0, 7.0, 6.0, 10.0, 1.0}}},
}};
