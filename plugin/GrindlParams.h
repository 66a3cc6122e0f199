// Grindl's parameter table: the one place that names, ranges, defaults, steps, shapes and display
// texts are written. The plug-in's declarations, the command line and the editor read it.
#pragma once

#include <array>
#include <span>

enum EParams { kGain = 0, kModel, kTone, kBass, kTreble, kOut, kBypass, kNumParams };

enum EModels { kTavik = 0, kBorgul, kHalverdun, kMossel, kKrevo, kNumModels };

// Display texts of Model, for the values 0 to 4.
inline constexpr std::array<const char*, kNumModels> kModelNames = {"TAVIK", "BORGUL", "HALVERDUN",
                                                                    "MOSSEL", "KREVO"};

// Bypass 0 and 1 as a footswitch reads: "on" is the effect in circuit (the lamp lit), "off" the
// input passed through unchanged. The parameter's name is the opposite of what 1 does.
inline constexpr std::array<const char*, 2> kFootswitchWords = {"off", "on"};

struct ParamRow {
  const char* name;
  bool isInteger;  // integer parameters are stepped: values round to whole numbers
  double defaultValue;
  double minValue;
  double maxValue;
  double step;         // for continuous parameters this only sets the displayed decimals
  double powExponent;  // 0 for a linear shape, else the exponent of a power-curve shape
  const char* role;    // what it does to the sound, in a few words for help texts
  // Names of the whole values from minValue upwards, which users may type and files show instead
  // of the numbers; empty when the parameter is known by numbers only.
  std::span<const char* const> valueNames;
};

inline constexpr std::array<ParamRow, kNumParams> kParamTable = {{
    {"Gain", false, 1.0, 0.0, 10.0, 0.1, 2.0, "how hard the signal drives the clip stage", {}},
    {"Model", true, 0.0, 0.0, 4.0, 1.0, 0.0, "clipping model", kModelNames},
    {"Tone", false, 7.0, 0.0, 10.0, 0.1, 0.0, "tone filter before the clip stage", {}},
    {"Bass", false, 5.0, 0.0, 10.0, 0.1, 0.0, "bass of the tone network after the clip stage", {}},
    {"Treble", false, 7.0, 0.0, 10.0, 0.1, 0.0, "treble of the tone network", {}},
    {"Out", false, 5.0, 0.0, 10.0, 0.1, 0.0, "output level", {}},
    {"Bypass", true, 1.0, 0.0, 1.0, 1.0, 0.0, "footswitch", {}},
}};
